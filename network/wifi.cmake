# Wi-Fi control and network time of the hub.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/wifitext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dhcprun.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_wifi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sntp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_time.cpp
)
