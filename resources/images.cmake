# Images of the bundle: each entry is a resource path and, for JPGs, the
# background of the widget that shows it (JPGs have no transparency). The
# source is the SVG beside it under images/ ("x.jpg" -> "x.svg"); "@2x" files
# are rendered at twice their drawn size.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)

set(PELORIN_IMAGES
  "pic/start.jpg|#000000"
  "pic/1.jpg|#0C0C0C" "pic/2.jpg|#0C0C0C" "pic/3.jpg|#0C0C0C"
  "pic/checkoff.jpg|#000000" "pic/checkon.jpg|#000000"
  "pic/clock.jpg|#000000" "pic/zone.jpg|#000000"
  "pic/name.jpg|#0C0C0C"
  "pic/printer.png"
  "pic/printid.jpg|#181818"
  "pic/referral_expand.jpg|#0C0C0C" "pic/referral_fork.jpg|#0C0C0C" "pic/referral_sel.jpg|#0C0C0C"
  "pic/setup_language.jpg|#181818" "pic/setup_revert.jpg|#181818"
  "pic/wifi_select.jpg|#000000" "pic/wifi_lock.jpg|#000000"
  "pic/wifi_sig0.jpg|#000000" "pic/wifi_sig1.jpg|#000000" "pic/wifi_sig2.jpg|#000000" "pic/wifi_sig3.jpg|#000000"
  "pic/mail.jpg|#242424"
  "pic/keypad_little.jpg|#242424" "pic/keypad_back.jpg|#242424" "pic/keypad_close.jpg|#242424"
  "pic/pwdhide.jpg|#1E1E1E" "pic/pwdshow.jpg|#1E1E1E"
  "png/back@2x.png" "png/photo@2x.png" "png/flashon@2x.png" "png/flashon_off@2x.png" "png/mail.png"
  "png/country@2x.png" "png/machineid@2x.png" "png/parameter@2x.png" "png/setrestore@2x.png"
  "png/setup_referral@2x.png" "png/setup_time@2x.png" "png/setup_timezone@2x.png" "png/setup_wifi@2x.png"
  "png/update_new@2x.png"
  "png/mainpage/setup@2x.png" "png/mainpage/history@2x.png" "png/mainpage/photograph@2x.png"
  "png/mainpage/reboot@2x.png" "png/mainpage/home@2x.png" "png/mainpage/name@2x.png"
  "png/mainpage/male@2x.png" "png/mainpage/male1@2x.png" "png/mainpage/female@2x.png"
  "png/mainpage/female1@2x.png" "png/mainpage/calendar@2x.png"
  "png/history/wifi@2x.png" "png/history/wifi2@2x.png" "png/history/wifi3@2x.png" "png/history/wifi4@2x.png"
  "png/history/1@2x.png" "png/history/2@2x.png" "png/history/3@2x.png"
  "png/history/battery@2x.png" "png/history/battery0@2x.png" "png/history/battery2@2x.png"
  "png/history/battery4@2x.png" "png/history/battery6@2x.png" "png/history/battery8@2x.png"
  "png/history/return@2x.png" "png/history/delete@2x.png" "png/history/derive@2x.png"
  "png/history/hisphoto@2x.png"
)

set(IMAGES_OUT ${CMAKE_CURRENT_BINARY_DIR}/images)
set(IMAGES_QRC ${CMAKE_CURRENT_BINARY_DIR}/images.qrc)
set(IMAGES_RENDERED)
file(WRITE ${IMAGES_QRC}.in "<RCC><qresource prefix=\"/\">\n")
foreach(entry ${PELORIN_IMAGES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  string(REGEX REPLACE "\\.(jpg|png)$" ".svg" svg_name "${name}")
  set(svg ${CMAKE_CURRENT_SOURCE_DIR}/images/${svg_name})
  set(out ${IMAGES_OUT}/${name})
  get_filename_component(out_dir ${out} DIRECTORY)
  set(zoom 1)
  if(name MATCHES "@2x\\.")
    set(zoom 2)
  endif()
  if(name MATCHES "\\.jpg$")
    list(GET fields 1 background)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${RSVG_CONVERT} -z ${zoom} -f png -o ${out}.png ${svg}
      COMMAND ${IMAGEMAGICK_CONVERT} ${out}.png -background "${background}" -flatten -quality 95 ${out}
      COMMAND ${CMAKE_COMMAND} -E remove ${out}.png
      DEPENDS ${svg}
      COMMENT "Rendering ${name}" VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${RSVG_CONVERT} -z ${zoom} -f png -o ${out} ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering ${name}" VERBATIM)
  endif()
  list(APPEND IMAGES_RENDERED ${out})
  file(APPEND ${IMAGES_QRC}.in "<file alias=\"${name}\">${out}</file>\n")
endforeach()
file(APPEND ${IMAGES_QRC}.in "</qresource></RCC>\n")
configure_file(${IMAGES_QRC}.in ${IMAGES_QRC} COPYONLY)

set(PELORIN_IMAGES_RCC ${CMAKE_CURRENT_BINARY_DIR}/qrc_images.cpp)
add_custom_command(OUTPUT ${PELORIN_IMAGES_RCC}
  COMMAND Qt5::rcc -name images -o ${PELORIN_IMAGES_RCC} ${IMAGES_QRC}
  DEPENDS ${IMAGES_QRC} ${IMAGES_RENDERED}
  COMMENT "Compiling images into the resources")
add_library(pelorin_images OBJECT ${PELORIN_IMAGES_RCC})
target_link_libraries(pelorin_images PRIVATE Qt5::Core)
set_target_properties(pelorin_images PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_sources(pelorin_lib PRIVATE $<TARGET_OBJECTS:pelorin_images>)
