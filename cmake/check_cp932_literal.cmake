# Runs cp932_literal.cmake on TEXT and fails unless it prints EXPECTED, the
# literals, or fails with a message that holds EXPECTED_ERROR.
execute_process(COMMAND ${CMAKE_COMMAND} -DNAME=TEXT "-DTEXT=${TEXT}" -DWORK=${WORK}
                        -P ${CMAKE_CURRENT_LIST_DIR}/cp932_literal.cmake
                ERROR_VARIABLE said RESULT_VARIABLE failed)
string(STRIP "${said}" said)
if(DEFINED EXPECTED_ERROR)
  string(REGEX REPLACE "[ \n]+" " " said_flat "${said}")
  string(FIND "${said_flat}" "${EXPECTED_ERROR}" found)
  if(NOT failed OR found EQUAL -1)
    message(FATAL_ERROR "'${TEXT}' should fail with \"${EXPECTED_ERROR}\"; got: ${said}")
  endif()
elseif(failed OR NOT said STREQUAL EXPECTED)
  message(FATAL_ERROR "'${TEXT}' should give ${EXPECTED}; got: ${said}")
endif()
