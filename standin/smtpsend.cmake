# The device's mail sender "/root/smtpSend", built for the desktop device root.
if(NOT PELORIN_DEVICE_BUILD)
  add_executable(pelorin_smtpsend ${CMAKE_CURRENT_SOURCE_DIR}/smtpsend/main.cpp)
  target_link_libraries(pelorin_smtpsend PRIVATE pelorin_lib)
  set_target_properties(pelorin_smtpsend PROPERTIES OUTPUT_NAME smtpSend)
  pelorin_lay_program(pelorin_smtpsend ${PELORIN_STANDIN_ROOT}/root smtpSend)
endif()
