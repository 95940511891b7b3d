if(NOT PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/display_standin.cpp)
endif()
