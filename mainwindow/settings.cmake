# Settings, status row, Wi-Fi, machine-ID and update screens, with their rules.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET GLOBAL libqrencode)
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_settings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_status.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_wifi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_machineid.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_update.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settingsrules.h
  ${CMAKE_CURRENT_SOURCE_DIR}/settingsrules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/statusrow.h
  ${CMAKE_CURRENT_SOURCE_DIR}/statusrow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wifirows.h
  ${CMAKE_CURRENT_SOURCE_DIR}/wifirows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/serviceaccesscode.h
  ${CMAKE_CURRENT_SOURCE_DIR}/serviceaccesscode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qrimage.h
  ${CMAKE_CURRENT_SOURCE_DIR}/qrimage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printerpage.h
  ${CMAKE_CURRENT_SOURCE_DIR}/printerpage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/updatescreens.h
  ${CMAKE_CURRENT_SOURCE_DIR}/updatescreens.cpp
)
target_link_libraries(pelorin_lib PUBLIC PkgConfig::QRENCODE)
