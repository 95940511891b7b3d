# Camera, encoder, frame queue, video file writer and the worker threads.
target_sources(pelorin_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/videosyscalls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/v4l2device.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/disp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cedarxutil.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OSAL_Mutex.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OSAL_Queue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/avilib.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/camerasession.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/displaypreview.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/encodedframequeue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/encoderoutput.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/videofilewriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gdata_capture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/camerathread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/previewworker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/videothread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hwthread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devicethread.cpp
)
if(PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/videosyscalls_device.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/disp_device.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/cedarxutil_device.cpp
  )
  # The board's video engine libraries.
  if(PELORIN_BOARD_LIBS)
    target_link_libraries(pelorin_lib PUBLIC cdc_vencoder cdc_ve cdc_memory cdc_base)
  endif()
endif()
