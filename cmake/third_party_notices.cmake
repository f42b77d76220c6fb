# THIRD-PARTY.txt of the Windows zip: the notices of every library that the
# .exe files carry, taken from Debian's copyright files of the very packages
# they were built from, so that each text is the one that travels with
# those binaries. Run as a script:
#
#   cmake -DOUTPUT=THIRD-PARTY.txt -P third_party_notices.cmake

cmake_minimum_required(VERSION 3.25)
set(DOCS /usr/share/doc)

# The paragraphs of a machine-readable copyright file (DEP-5) whose Files
# field names one of the given patterns, then the stand-alone License
# paragraphs that they name, or that a pattern "License: NAME" names.
function(dep5_paragraphs file patterns out)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} not found: its package's notices cannot be collected")
  endif()
  file(READ ${file} text)
  # CMake's lists split at semicolons, which licence texts hold: they
  # stand as a mark of their own until the paragraphs are chosen.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n;" split "${text}")
  set(paragraphs "")
  foreach(paragraph IN LISTS split)
    string(STRIP "${paragraph}" paragraph)
    list(APPEND paragraphs "${paragraph}")
  endforeach()
  set(kept "")
  set(licences "")
  foreach(pattern IN LISTS patterns)
    if(pattern MATCHES "^License: (.*)")
      list(APPEND licences "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(paragraph IN LISTS paragraphs)
    if(paragraph MATCHES "^Files:([^\n]*(\n[ \t][^\n]*)*)")
      string(REGEX REPLACE "[ \t\n]+" ";" files "${CMAKE_MATCH_1}")
      foreach(pattern IN LISTS patterns)
        if(pattern IN_LIST files)
          string(APPEND kept "${paragraph}\n\n")
          if(paragraph MATCHES "\nLicense: ([^\n]*)")
            string(REPLACE " and " ";" names "${CMAKE_MATCH_1}")
            string(REPLACE " or " ";" names "${names}")
            # "Apache-2.0 with LLVM exception": the licence's own paragraph.
            string(REGEX REPLACE " with [^;]* exception" "" names "${names}")
            list(APPEND licences ${names})
          endif()
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(paragraph IN LISTS paragraphs)
    if(paragraph MATCHES "^License: ([^\n]*)\n")
      if(CMAKE_MATCH_1 IN_LIST licences)
        string(APPEND kept "${paragraph}\n\n")
      endif()
    endif()
  endforeach()
  string(REPLACE "<semicolon>" ";" kept "${kept}")
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

set(notices "Notices of the software that the programs and navlog-web.html carry
===================================================================

The three programs, navlog.exe, navlog-export.exe and 地図を作る.exe, are
built with MinGW-w64's GCC and carry parts of its C runtime, of its thread
library and of GCC's runtime libraries; navlog-export.exe carries
GeographicLib, and every map page that it writes carries Leaflet and the
colours of ColorBrewer. navlog-web.html carries navlog and navlog-export
built with Emscripten, and with them GeographicLib, Emscripten's runtime,
musl's C library and LLVM's C++ library, besides Leaflet and ColorBrewer's
colours. Each heading names what carries the library. The texts below are
those of the Debian packages that the programs were built from; the full
texts of the licences that they name without quoting them follow at the
end. NAVLOG's own licence is in LICENSE.txt.

")

macro(section title)
  string(APPEND notices "\n${title}\n")
  string(REGEX REPLACE "." "-" rule "${title}")
  string(APPEND notices "${rule}\n\n")
endmacro()

section("MinGW-w64 runtime, crt and printf's gdtoa (navlog.exe, navlog-export.exe, 地図を作る.exe)")
dep5_paragraphs(${DOCS}/mingw-w64-common/copyright
  "*;mingw-w64-crt/crt/*;mingw-w64-crt/gdtoa/*;mingw-w64-crt/gdtoa/qnan.c"
  text)
string(APPEND notices "${text}")

section("MinGW-w64 runtime's getopt (navlog-export.exe)")
dep5_paragraphs(${DOCS}/mingw-w64-common/copyright "mingw-w64-crt/misc/getopt.c" text)
string(APPEND notices "${text}")

section("MinGW-w64 winpthreads (navlog.exe, navlog-export.exe, 地図を作る.exe)")
dep5_paragraphs(${DOCS}/mingw-w64-common/copyright
  "mingw-w64-libraries/winpthreads/*;mingw-w64-libraries/winpthreads/include/pthread.h;mingw-w64-libraries/winpthreads/src/clock.c;mingw-w64-libraries/winpthreads/src/libgcc/dll_math.c"
  text)
string(APPEND notices "${text}")

section("GCC's runtime libraries, libgcc and libstdc++ (navlog.exe, navlog-export.exe, 地図を作る.exe)")
file(READ ${DOCS}/gcc-mingw-w64-base/copyright gcc)
string(FIND "${gcc}" "GCC RUNTIME LIBRARY EXCEPTION" from)
string(FIND "${gcc}" "\nlibquadmath/" to)
if(from EQUAL -1 OR to LESS from)
  message(FATAL_ERROR "GCC's runtime library exception not found in its copyright file")
endif()
math(EXPR length "${to} - ${from}")
string(SUBSTRING "${gcc}" ${from} ${length} exception)
string(APPEND notices "GCC's runtime libraries are under the GNU General Public License, version 3,
with the GCC Runtime Library Exception, which lets a program compiled with
GCC carry them under the program's own terms:

${exception}
The GNU General Public License, version 3, is at the end of this file.
")

section("Emscripten's runtime, musl, libc++ and compiler-rt (navlog-web.html)")
dep5_paragraphs(${DOCS}/emscripten/copyright
  "*;system/lib/libc/musl/*;system/lib/compiler-rt/*;system/lib/libcxx/*;system/lib/libcxxabi/*"
  text)
string(APPEND notices "${text}")

section("GeographicLib (navlog-export.exe, navlog-web.html)")
dep5_paragraphs(${DOCS}/libgeographiclib-dev/copyright "*" text)
string(APPEND notices "${text}")

section("Leaflet (navlog-export.exe and every map page it writes, navlog-web.html)")
dep5_paragraphs(${DOCS}/libjs-leaflet/copyright "*" text)
string(APPEND notices "${text}")

section("ColorBrewer's colours (navlog-export.exe and every map page it writes, navlog-web.html)")
string(APPEND notices "Dark2, from ColorBrewer 2.0: Copyright (c) 2002 Cynthia A. Brewer, Mark
Harrower, and The Pennsylvania State University.

")
dep5_paragraphs(${CMAKE_CURRENT_LIST_DIR}/../packaging/copyright "License: Apache-2.0" text)
string(APPEND notices "${text}")

# The licences that the texts above name by a Debian path, which a Windows
# user does not have, in full.
foreach(licence Apache-2.0 GPL-3)
  section("The full text of ${licence} (/usr/share/common-licenses/${licence} on Debian)")
  file(READ /usr/share/common-licenses/${licence} text)
  string(APPEND notices "${text}\n")
endforeach()

string(REPLACE "\r\n" "\n" notices "${notices}")
string(REPLACE "\n" "\r\n" notices "${notices}")
file(WRITE ${OUTPUT} "${notices}")
