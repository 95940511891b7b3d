# Wi-Fi control, network names and network time, and the hub's forwarders to them.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/nametext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wifitext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wpaoutput.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dhcprun.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wificlient.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_wifi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sntp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/networktime.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_time.cpp
)
