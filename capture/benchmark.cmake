# capture_benchmark: full 1920 x 1080 passes through the real threads with the
# stand-in camera (desktop build only; not part of the test run).
if(NOT PELORIN_DEVICE_BUILD)
  add_executable(capture_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/capture_benchmark.cpp)
  target_link_libraries(capture_benchmark PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorin_lib>")
  add_dependencies(capture_benchmark pelorin_standin_tools)
endif()
