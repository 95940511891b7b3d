# Screening, camera, result and history screens, and the rules they call.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_screening.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_camera.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_result.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maindialog_history.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/aimindicator.h
  ${CMAKE_CURRENT_SOURCE_DIR}/aimindicator.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/autostart.h
  ${CMAKE_CURRENT_SOURCE_DIR}/autostart.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/camerapage.h
  ${CMAKE_CURRENT_SOURCE_DIR}/camerapage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/entrycheck.h
  ${CMAKE_CURRENT_SOURCE_DIR}/entrycheck.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/previewimage.h
  ${CMAKE_CURRENT_SOURCE_DIR}/previewimage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/resultrules.h
  ${CMAKE_CURRENT_SOURCE_DIR}/resultrules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fittext.h
  ${CMAKE_CURRENT_SOURCE_DIR}/fittext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/historysearch.h
  ${CMAKE_CURRENT_SOURCE_DIR}/historysearch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/personlistmodel.h
  ${CMAKE_CURRENT_SOURCE_DIR}/personlistmodel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/rowsmodel.h
  ${CMAKE_CURRENT_SOURCE_DIR}/rowsmodel.cpp
)
