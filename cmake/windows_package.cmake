# The download for Windows: a zip of both programs, with the README and the
# licences as text files with CR LF line ends, as Notepad and every Windows
# tool expect them. cpack -G ZIP, or the windows preset.
foreach(text README.md:README.txt LICENSE:LICENSE.txt packaging/copyright:COPYRIGHT.txt)
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 from)
  list(GET text 1 to)
  file(READ ${from} content)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows/${to} "${content}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/${to} DESTINATION .)
endforeach()
install(TARGETS navlog navlog-export RUNTIME DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME navlog)
set(CPACK_PACKAGE_VENDOR "The NAVLOG developers")
set(CPACK_PACKAGE_FILE_NAME navlog-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
