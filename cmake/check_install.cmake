# Installs the build BUILD into a fresh PREFIX and checks that the programs,
# their manual pages and the documents are where users look for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
if(WINDOWS)
  # What the zip holds: the programs and the texts, side by side.
  set(texts README-Windows.txt はじめにお読みください.txt LICENSE.txt THIRD-PARTY.txt
            navlog.txt navlog-export.txt)
  set(files navlog.exe navlog-export.exe 地図を作る.exe sample.trk ${texts})
  set(program navlog-export.exe)
  if(WEB_PAGE)
    list(APPEND files navlog-web.html)
  endif()
else()
  set(files bin/navlog bin/navlog-export bin/navlog-map
            share/man/man1/navlog.1.gz share/man/man1/navlog-export.1.gz
            share/man/man1/navlog-map.1.gz
            share/doc/navlog/README.md share/doc/navlog/README.ja.md share/doc/navlog/LICENSE
            share/doc/navlog/copyright share/doc/navlog/changelog.gz
            share/applications/navlog-map.desktop share/mime/packages/navlog.xml
            share/icons/hicolor/scalable/apps/navlog.svg)
  set(program bin/navlog-export)
  if(WEB_PAGE)
    list(APPEND files share/navlog/navlog-web.html share/applications/navlog-web.desktop)
  endif()
endif()
foreach(file IN LISTS files)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(WINDOWS)
  # Byte by byte: CMake's strings would not keep the CRs.
  foreach(text IN LISTS texts)
    file(READ "${PREFIX}/${text}" hex HEX)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(previous "")
    set(line_ends 0)
    foreach(byte IN LISTS bytes)
      if(byte STREQUAL "0a")
        if(NOT previous STREQUAL "0d")
          message(FATAL_ERROR "${text} has a line that ends in LF alone")
        endif()
        math(EXPR line_ends "${line_ends} + 1")
      endif()
      set(previous ${byte})
    endforeach()
    if(line_ends EQUAL 0)
      message(FATAL_ERROR "${text} has no line ends")
    endif()
  endforeach()
endif()
execute_process(COMMAND ${EMULATOR} "${PREFIX}/${program}" --version
                OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "navlog-export ${VERSION}\n")
  message(FATAL_ERROR "the installed navlog-export says: ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
