# The download for Windows: a zip of both programs and the web page with what
# a Windows user needs beside them: a guide in Japanese and in English, the
# map maker that makes a map page of the track files dropped on it
# (src/map_maker/make_map_windows.cpp), the sample, the manual pages as text,
# NAVLOG's licence and the notices of every library that the programs carry.
# Texts have CR LF line ends, as Notepad and every Windows tool expect them;
# the Japanese guide begins with a byte order mark, by which older Notepads
# know UTF-8.
# cpack -G ZIP, or the windows preset.
set(zip_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)

# name-in-the-source:name-in-the-zip
foreach(text LICENSE:LICENSE.txt packaging/windows/README-Windows.txt:README-Windows.txt
             packaging/windows/はじめにお読みください.txt:はじめにお読みください.txt)
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 from)
  list(GET text 1 to)
  file(READ ${from} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${zip_dir}/${to} "${content}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${from})
  install(FILES ${zip_dir}/${to} DESTINATION .)
endforeach()
install(FILES examples/sample.trk DESTINATION .)

# The notices, from Debian's copyright files of the libraries linked in.
execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${zip_dir}/THIRD-PARTY.txt
                        -P ${PROJECT_SOURCE_DIR}/cmake/third_party_notices.cmake
                RESULT_VARIABLE notices_rc)
if(NOT notices_rc EQUAL 0)
  message(FATAL_ERROR "THIRD-PARTY.txt could not be made")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/third_party_notices.cmake)
install(FILES ${zip_dir}/THIRD-PARTY.txt DESTINATION .)

# The manual pages as plain text, as groff lays them out for a terminal.
find_program(GROFF groff REQUIRED)
set(NAVLOG_MAN_DATE "2026-12-20" CACHE STRING "Date shown in the manual pages")
set(manual_texts)
foreach(page navlog navlog-export)
  configure_file(man/${page}.1.in ${zip_dir}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${zip_dir}/${page}.txt
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DPAGE=${zip_dir}/${page}.1
            -DOUTPUT=${zip_dir}/${page}.txt -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS ${zip_dir}/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    COMMENT "Laying out ${page}.1 as text"
    VERBATIM)
  list(APPEND manual_texts ${zip_dir}/${page}.txt)
endforeach()
add_custom_target(manual-texts ALL DEPENDS ${manual_texts})
install(FILES ${manual_texts} DESTINATION .)

install(TARGETS navlog navlog-export make-map RUNTIME DESTINATION .)
if(NAVLOG_SHIP_WEB_PAGE)
  install(FILES ${NAVLOG_WEB_PAGE_FILE} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME navlog)
set(CPACK_PACKAGE_VENDOR "The NAVLOG developers")
set(CPACK_PACKAGE_FILE_NAME navlog-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
