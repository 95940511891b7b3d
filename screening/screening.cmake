target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_history.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/historyrecords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/historyrecords.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/historyfile.h
  ${CMAKE_CURRENT_SOURCE_DIR}/historyfile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_referral.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/referralrules.h
  ${CMAKE_CURRENT_SOURCE_DIR}/referralrules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_upload.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/analysisreply.h
  ${CMAKE_CURRENT_SOURCE_DIR}/analysisreply.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/analysisupload.h
  ${CMAKE_CURRENT_SOURCE_DIR}/analysisupload.cpp
)
