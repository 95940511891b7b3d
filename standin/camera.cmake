# Desktop camera: an in-process V4L2 device behind the camera's system calls.
if(NOT PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/camera_standin.cpp)
endif()
