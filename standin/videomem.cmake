# Desktop display memory: page-aligned heap memory.
if(NOT PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/videomem_standin.cpp)
endif()
