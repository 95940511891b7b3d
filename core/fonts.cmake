# Font aliases loaded into fontconfig at start-up.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
target_sources(pelorin_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fonts.cpp)
target_link_libraries(pelorin_lib PUBLIC PkgConfig::FONTCONFIG)
