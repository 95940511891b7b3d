# history_benchmark: the history page of the real window on a history file of
# 100 000 tests (desktop build only; not part of the test run).
if(NOT PELORIN_DEVICE_BUILD)
  add_executable(history_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/history_benchmark.cpp)
  target_link_libraries(history_benchmark PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorin_lib>")
  # The form's header comes from the library.
  set_target_properties(history_benchmark PROPERTIES AUTOUIC OFF)
  add_dependencies(history_benchmark pelorin_standin_tools)
endif()
