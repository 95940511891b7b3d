if(NOT PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tof_standin.cpp)
endif()
