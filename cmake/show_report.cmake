# Runs navlog on one track file and shows its Shift-JIS report as UTF-8.
# The file is named relative to its folder: a name that begins with "/"
# would be taken for an option.
get_filename_component(folder "${TRACK_FILE}" DIRECTORY)
get_filename_component(name "${TRACK_FILE}" NAME)
execute_process(
  COMMAND "${NAVLOG}" "${name}"
  COMMAND iconv -f CP932 -t UTF-8
  WORKING_DIRECTORY "${folder}"
  RESULTS_VARIABLE results
)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "showing the report failed: ${results}")
  endif()
endforeach()
