# SMTP client, MIME builder and the report mails.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/emailaddress.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/quotedprintable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimepart.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimetext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimehtml.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimefile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimeattachment.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimeinlinefile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimemultipart.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mimemessage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smtpreply.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smtpclient.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mailsend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/reportmail.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_mail.cpp
)
