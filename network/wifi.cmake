# Wi-Fi control and network time of the hub.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/wifitext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dhcprun.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_wifi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sntp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_time.cpp
)
# The earliest time network time may set: the build date (configure time,
# or SOURCE_DATE_EPOCH when that is set).
string(TIMESTAMP PELORIN_BUILD_EPOCH "%s" UTC)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/sntp.cpp TARGET_DIRECTORY pelorin_lib PROPERTIES
  COMPILE_DEFINITIONS "PELORIN_BUILD_EPOCH=${PELORIN_BUILD_EPOCH}LL")
