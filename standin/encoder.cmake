# Desktop H.264 engine: libx264.
if(NOT PELORIN_DEVICE_BUILD)
  pkg_check_modules(X264 REQUIRED IMPORTED_TARGET GLOBAL x264)
  target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/encoder_standin.cpp)
  target_link_libraries(pelorin_lib PUBLIC PkgConfig::X264)
endif()
