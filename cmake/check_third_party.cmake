# Fails unless THIRD-PARTY.txt holds the notices of exactly the libraries
# that the .exe files carry, each under a heading that names, of the .exe
# files, exactly those that carry it. Each library leaves a text of its own
# in a program that links it, found as the strings of the file are:
#   cmake -DNOTICES=THIRD-PARTY.txt "-DPROGRAMS=a.exe;b.exe" -DSTRIP=strip
#         -DWORK=folder -P check_third_party.cmake
# The programs are looked at as the zip holds them, stripped.
set(LIBRARIES
  "MinGW-w64 runtime, crt and printf's gdtoa|Mingw-w64 runtime failure"
  "MinGW-w64 runtime, crt and printf's gdtoa|Infinity"
  "MinGW-w64 runtime's getopt|option requires an argument"
  "MinGW-w64 winpthreads|pthreads"
  "GCC's runtime libraries, libgcc and libstdc++|GCC: \\(GNU\\)"
  "GeographicLib|GeographicLib"
  "Leaflet|leafletjs\\.com"
  "ColorBrewer's colours|#1b9e77"
)
file(READ ${NOTICES} notices)
# The BSD licences' disclaimer runs on past a semicolon, where a text taken
# apart as a CMake list would end.
if(NOT notices MATCHES "SERVICES; LOSS OF USE")
  message(FATAL_ERROR "THIRD-PARTY.txt holds a licence cut short at a semicolon")
endif()
file(MAKE_DIRECTORY ${WORK})
set(stripped "")
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${WORK}/${name} ${program} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${STRIP} failed on ${program}")
  endif()
  list(APPEND stripped ${WORK}/${name})
endforeach()
set(PROGRAMS ${stripped})
foreach(library IN LISTS LIBRARIES)
  string(REPLACE "|" ";" library "${library}")
  list(GET library 0 heading)
  list(GET library 1 marker)
  set(carried "")
  foreach(program IN LISTS PROGRAMS)
    file(STRINGS ${program} found REGEX "${marker}" LIMIT_COUNT 1)
    if(found)
      list(APPEND carried ${program})
    endif()
  endforeach()
  string(FIND "${notices}" "\n${heading} (" at)
  if(carried AND at EQUAL -1)
    message(FATAL_ERROR "${carried} carries ${heading}, which THIRD-PARTY.txt does not name")
  elseif(NOT carried AND NOT at EQUAL -1)
    message(FATAL_ERROR "THIRD-PARTY.txt names ${heading}, which no program carries")
  endif()
  # The .exe files that the heading names, as the programs' own names.
  string(SUBSTRING "${notices}" ${at} -1 rest)
  string(REGEX MATCH "\n[^\r\n]*" line "${rest}")
  string(REGEX MATCHALL "[^ ,(]+\\.exe" named "${line}")
  set(names "")
  foreach(program IN LISTS carried)
    get_filename_component(name ${program} NAME)
    list(APPEND names ${name})
  endforeach()
  list(SORT names)
  list(SORT named)
  if(NOT names STREQUAL named)
    message(FATAL_ERROR "THIRD-PARTY.txt's heading${line} names ${named}; ${heading} is in ${names}")
  endif()
  message(STATUS "${heading}: ${names}")
endforeach()
