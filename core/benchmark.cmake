# hostile_http_benchmark: the upload's HTTP helper against hostile services,
# time and peak memory of each (not part of the test run).
add_executable(hostile_http_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/hostile_http_benchmark.cpp)
target_link_libraries(hostile_http_benchmark PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorin_lib>")
target_compile_definitions(hostile_http_benchmark PRIVATE PELORIN_SOURCE_TREE="${CMAKE_SOURCE_DIR}")
