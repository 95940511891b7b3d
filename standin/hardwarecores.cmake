# Desktop: the processors of the stand-in camera sensor and video engine.
if(NOT PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/hardwarecores.cpp)
endif()
