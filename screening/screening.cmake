target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_history.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/historyrecords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/historyrecords.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_referral.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_upload.cpp
)
