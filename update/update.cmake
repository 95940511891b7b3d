target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/firmwareupgrader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_version.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tarmembers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/versionfiles.cpp
)
