# Bluetooth printer manager, serial transport, tickets and cloud print.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/btctltext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/btprintermanager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printticket.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_print.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/serial_transport_posix.cpp
)
