# Fails when groff warns about anything in the manual page PAGE.
execute_process(COMMAND groff -man -ww -z "${PAGE}"
                ERROR_VARIABLE warnings OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: ${warnings}${output}")
endif()
