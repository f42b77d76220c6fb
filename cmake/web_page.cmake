# navlog-web.html for the Debian package and the Windows zip: the web build
# of this same source (the web preset's), made with Emscripten in a build
# folder of its own. Sets NAVLOG_WEB_PAGE_FILE to the page.
include(ExternalProject)
set(web_build ${CMAKE_BINARY_DIR}/web-page)
find_program(NAVLOG_EMCC emcc REQUIRED)
set(NAVLOG_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "Emscripten's CMake toolchain file")
# Debian's emscripten loads its JavaScript tools with Debian's node modules.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(web-page-build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${web_build}
  CMAKE_COMMAND ${web_env} ${CMAKE_COMMAND}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${NAVLOG_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
             -DBUILD_TESTING=OFF -DNAVLOG_WERROR=ON
             -DNAVLOG_GEOGRAPHICLIB_SOURCE=${PROJECT_SOURCE_DIR}/build/geographiclib-src
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build ${web_build} --target web-page
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${web_build}/navlog-web.html)
set(NAVLOG_WEB_PAGE_FILE ${web_build}/navlog-web.html)
