# Run by the install: writes the menu entry that opens the map page in the
# desktop's browser, from the template NAVLOG_TEMPLATE to NAVLOG_ENTRY, with
# the page's path NAVLOG_PAGE as the install places it. The prefix is known
# only now: the package's is not the build's.

# A desktop entry's strings hold no control characters, escaped or not.
string(ASCII 1 first)
string(ASCII 31 last)
string(ASCII 127 delete)
if(NAVLOG_PAGE MATCHES "[${first}-${last}${delete}]")
  message(FATAL_ERROR "the menu entry cannot name a page whose path holds a control character: ${NAVLOG_PAGE}")
endif()

# The path as one quoted argument of Exec: \ " ` $ escaped inside the
# quotes and % doubled, then the backslashes doubled again, since a desktop
# entry's reader undoes the escapes of its strings first.
set(quoted "${NAVLOG_PAGE}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
foreach(c "\"" "`" "$")
  string(REPLACE "${c}" "\\${c}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(NAVLOG_EXEC_PAGE "\"${quoted}\"")
configure_file("${NAVLOG_TEMPLATE}" "${NAVLOG_ENTRY}" @ONLY)
