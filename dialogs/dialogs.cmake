# Message box, wait dialog, keyboards, pickers, small entry dialogs and the
# version and progress dialogs of the update.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogwindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/msgdialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/msgdialog.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/uploadoperations.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/uploaddlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/keypaddlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/keypaddlg.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/numkeypaddlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/numkeypaddlg.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/timedlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/timedlg.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/zonedlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zonedlg.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/maildlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/maildlg.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/wifipwddlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wifipwddlg.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/btlistdlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/progressdlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/versiondlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/versiondlg_boxes.cpp
)
