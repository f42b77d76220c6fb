# Run by the install: writes a menu entry from the template NAVLOG_TEMPLATE
# to NAVLOG_ENTRY, with the path NAVLOG_PATH of what it opens or runs (the
# map page, the map maker) as the install places it. The prefix is known
# only now: the package's is not the build's.

# A desktop entry's strings hold no control characters, escaped or not.
string(ASCII 1 first)
string(ASCII 31 last)
string(ASCII 127 delete)
if(NAVLOG_PATH MATCHES "[${first}-${last}${delete}]")
  message(FATAL_ERROR "a menu entry cannot name a path that holds a control character: ${NAVLOG_PATH}")
endif()

# The path as one quoted argument of Exec: \ " ` $ escaped inside the
# quotes and % doubled, then the backslashes doubled again, since a desktop
# entry's reader undoes the escapes of its strings first.
set(quoted "${NAVLOG_PATH}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
foreach(c "\"" "`" "$")
  string(REPLACE "${c}" "\\${c}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(NAVLOG_EXEC_PATH "\"${quoted}\"")
configure_file("${NAVLOG_TEMPLATE}" "${NAVLOG_ENTRY}" @ONLY)
