# startup_benchmark: launch to the first painted page against a bare Qt
# Widgets window, and the main window's tick on the camera page (desktop
# build only; not part of the test run).
if(NOT PELORIN_DEVICE_BUILD)
  add_executable(startup_bare_window ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/bare_window.cpp)
  target_link_libraries(startup_bare_window PRIVATE Qt5::Widgets)

  add_executable(startup_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/startup_benchmark.cpp)
  target_link_libraries(startup_benchmark PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorin_lib>")
  target_compile_definitions(startup_benchmark PRIVATE
    PELORIN_PROGRAM="$<TARGET_FILE:pelorin>"
    STARTUP_BARE_WINDOW="$<TARGET_FILE:startup_bare_window>")
  add_dependencies(startup_benchmark pelorin startup_bare_window pelorin_standin_tools)
endif()
