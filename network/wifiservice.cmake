# The local-socket Wi-Fi service: its own library and program; the
# application does not start it. The library uses pelorin_lib's runners and
# is linked together with it by whoever uses it (the program, the tests).
add_library(pelorin_wifiservice STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/wifiservice/wifiobject.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wifiservice/wifithreads.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wifiservice/wirelessutil.cpp
)
target_include_directories(pelorin_wifiservice PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pelorin_wifiservice PUBLIC Qt5::Core Qt5::Network Threads::Threads)

add_executable(pelorin_wifiservice_bin ${CMAKE_CURRENT_SOURCE_DIR}/wifiservice/main.cpp)
set_target_properties(pelorin_wifiservice_bin PROPERTIES OUTPUT_NAME pelorin-wifiservice)
target_link_libraries(pelorin_wifiservice_bin PRIVATE pelorin_wifiservice pelorin_lib)
