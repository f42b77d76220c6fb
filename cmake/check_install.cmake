# Installs the build BUILD into a fresh PREFIX and checks that the programs,
# their manual pages and the documents are where users look for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/navlog bin/navlog-export
             share/man/man1/navlog.1.gz share/man/man1/navlog-export.1.gz
             share/doc/navlog/README.md share/doc/navlog/LICENSE
             share/doc/navlog/copyright share/doc/navlog/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/navlog-export" --version
                OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "navlog-export ${VERSION}\n")
  message(FATAL_ERROR "the installed navlog-export says: ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
