# The stand-in wpa_cli, a compiled program: the tests start it hundreds of times.
if(NOT PELORIN_DEVICE_BUILD)
  add_executable(pelorin_wpacli ${CMAKE_CURRENT_SOURCE_DIR}/wpacli/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/wpacli/value.cpp)
  target_include_directories(pelorin_wpacli PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(pelorin_wpacli PROPERTIES OUTPUT_NAME wpa_cli AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(PELORIN_TSAN)
    # One thread, no shared data: the sanitizer's runtime (which cannot be
    # linked statically) would only slow each call.
    foreach(prop COMPILE_OPTIONS LINK_OPTIONS)
      get_target_property(opts pelorin_wpacli ${prop})
      if(opts)
        list(REMOVE_ITEM opts "-fsanitize=thread")
        set_target_properties(pelorin_wpacli PROPERTIES ${prop} "${opts}")
      endif()
    endforeach()
  endif()
  if(NOT PELORIN_SANITIZE)
    # Linked statically: the dynamic loader's work would be most of a call.
    target_link_options(pelorin_wpacli PRIVATE -static)
  else()
    # AddressSanitizer's start-up costs more than a whole call: this program
    # keeps only the undefined-behaviour checks.
    foreach(prop COMPILE_OPTIONS LINK_OPTIONS)
      get_target_property(opts pelorin_wpacli ${prop})
      if(opts)
        list(TRANSFORM opts REPLACE "^-fsanitize=address,undefined$" "-fsanitize=undefined")
        set_target_properties(pelorin_wpacli PROPERTIES ${prop} "${opts}")
      endif()
    endforeach()
  endif()
  pelorin_lay_program(pelorin_wpacli ${PELORIN_STANDIN_BIN} wpa_cli)
endif()
