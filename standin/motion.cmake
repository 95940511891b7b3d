if(NOT PELORIN_DEVICE_BUILD)
  target_sources(pelorin_lib PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/motion_script.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/motion_standin.cpp
  )
endif()
