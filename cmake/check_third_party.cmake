# Fails unless THIRD-PARTY.txt holds the notices of exactly the libraries
# that the .exe files carry. Each library leaves a text of its own in a
# program that links it, found as the strings of the file are:
#   cmake -DNOTICES=THIRD-PARTY.txt "-DPROGRAMS=a.exe;b.exe" -DSTRIP=strip
#         -DWORK=folder -P check_third_party.cmake
# The programs are looked at as the zip holds them, stripped.
set(LIBRARIES
  "MinGW-w64 runtime|Mingw-w64 runtime failure"
  "mingw-w64-crt/gdtoa|Infinity"
  "mingw-w64-crt/misc/getopt.c|option requires an argument"
  "MinGW-w64 winpthreads|pthreads"
  "GCC's runtime libraries|GCC: \\(GNU\\)"
  "GeographicLib|GeographicLib"
  "Leaflet|leafletjs\\.com"
  "ColorBrewer|#1b9e77"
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
  string(FIND "${notices}" "${heading}" at)
  if(carried AND at EQUAL -1)
    message(FATAL_ERROR "${carried} carries ${heading}, which THIRD-PARTY.txt does not name")
  elseif(NOT carried AND NOT at EQUAL -1)
    message(FATAL_ERROR "THIRD-PARTY.txt names ${heading}, which no program carries")
  endif()
  message(STATUS "${heading}: ${carried}")
endforeach()
