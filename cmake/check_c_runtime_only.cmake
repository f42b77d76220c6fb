# Fails when PROGRAM needs any shared library beyond the C library and the
# loader: each one more is loaded, relocated and initialised at every start.
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  if(NOT entry MATCHES "\\[(libc\\.so\\.[0-9]+|ld-linux[^]]*)\\]")
    message(FATAL_ERROR "${PROGRAM} needs more than the C library: ${entry}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: ${needed}")
