# Benchmarks of the main window (desktop build only; not part of the test run):
# history_benchmark, the history page of the real window on a history file of
# 100 000 tests; startup_benchmark, launch to the first painted page and to
# the data-entry page ready for a tap against a bare Qt Widgets window, and
# the window's tick on the camera page.
if(NOT PELORIN_DEVICE_BUILD)
  add_executable(history_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/history_benchmark.cpp)
  target_link_libraries(history_benchmark PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorin_lib>")
  # The form's header comes from the library.
  set_target_properties(history_benchmark PROPERTIES AUTOUIC OFF)
  add_dependencies(history_benchmark pelorin_standin_tools)

  add_executable(startup_bare_window ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/bare_window.cpp)
  target_link_libraries(startup_bare_window PRIVATE Qt5::Widgets)

  # Loaded into both the program and the bare window: taps the data-entry page.
  add_library(startup_probe MODULE ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/startup_probe.cpp)
  target_link_libraries(startup_probe PRIVATE Qt5::Widgets Qt5::Test)
  set_target_properties(startup_probe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/benchmark-plugins/generic)

  add_executable(startup_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/startup_benchmark.cpp)
  target_link_libraries(startup_benchmark PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorin_lib>")
  set_target_properties(startup_benchmark PROPERTIES AUTOUIC OFF)
  target_compile_definitions(startup_benchmark PRIVATE
    PELORIN_PROGRAM="$<TARGET_FILE:pelorin>"
    STARTUP_BARE_WINDOW="$<TARGET_FILE:startup_bare_window>"
    STARTUP_PROBE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/benchmark-plugins")
  add_dependencies(startup_benchmark pelorin startup_bare_window startup_probe pelorin_standin_tools)
endif()
