# Icons that read their image files when first drawn (a static icon engine).
target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/lazyicon.cpp)
