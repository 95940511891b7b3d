# The hub's version operations, forwarded to versionfiles.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_version.cpp
)
