# Fails when the Windows program PROGRAM imports a DLL that Windows does not
# ship, such as MinGW's C++ runtime, libgcc or winpthread: a user who unzips
# it would find that it does not start.
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not a Windows program?")
endif()
foreach(entry IN LISTS imports)
  string(TOLOWER "${entry}" entry)
  if(NOT entry MATCHES "^dll name: (kernel32|msvcrt|shell32|user32|advapi32|ole32)\\.dll$")
    message(FATAL_ERROR "${PROGRAM} needs a DLL that Windows does not ship: ${entry}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: ${imports}")
