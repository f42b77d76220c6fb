# A manual page as plain text with CR LF line ends, for the Windows zip:
#   cmake -DGROFF=groff -DPAGE=x.1 -DOUTPUT=x.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "groff could not lay out ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
