target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_sensors.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sensors_pitchfilter.cpp
)
# The filter's arithmetic is specified operation by operation: no contraction
# into fused multiply-adds beyond the explicit one.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/sensors_pitchfilter.cpp
  TARGET_DIRECTORY pelorin_lib PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
if(PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sensors_device.cpp)
endif()
