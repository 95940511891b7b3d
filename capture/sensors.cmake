target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/rangingsensor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sensorreadings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_sensors.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sensors_pitchfilter.cpp
)
# The filter's arithmetic is specified operation by operation: no contraction
# into fused multiply-adds beyond the explicit one.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/sensors_pitchfilter.cpp
  TARGET_DIRECTORY pelorin_lib PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
if(PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sensors_device.cpp)
  # The distance sensor's kit (its calls are declared in rangingkit.h).
  if(PELORIN_BOARD_LIBS)
    target_link_libraries(pelorin_lib PUBLIC ${PELORIN_BOARD_RANGING_LIBS})
  endif()
endif()
