# The WebAssembly build with Emscripten, and the static site made of it: the page, its
# scripts and style, the program's .js and .wasm.
#   ARRAY_EXERCISE_WEB_SITE: where the site goes (build-web/ from `make web`).
set(ARRAY_EXERCISE_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the web page's site is made")

# C++ exceptions carry the error stop through the driver; Asyncify lets a key read suspend
# the program until the page has a key. One instance a run (MODULARIZE): each run starts
# from program-wide values of zero. No file system, no eval, nothing but the web.
# As small as it builds (what each flag saved of the .wasm and its .js, beside -Os alone):
# -Oz with link-time optimisation 3.3 KB, the small allocator (emmalloc: the program's own
# code allocates nothing, the C++ run-time only for an exception) 5.8 KB, only the module
# options the page sets and no errno strings 2.6 KB of the .js. WebAssembly's own exceptions
# would save 6 KB more, but this Emscripten's Asyncify cannot take them; leaving indirect
# calls out of Asyncify saves 8 KB but breaks the key read (it is the device's virtual call),
# and listing the program's own functions back costs more than it saved.
target_compile_options(array_exercise_core PUBLIC -fexceptions -flto -Oz)
target_link_options(array-exercise PRIVATE
  -fexceptions -flto -Oz -sMALLOC=emmalloc
  -sINCOMING_MODULE_JS_API=['instantiateWasm','print','printErr'] -sTEXTDECODER=2
  -sSUPPORT_ERRNO=0
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createExercise
  -sENVIRONMENT=web -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
  -sTOTAL_STACK=1048576 -sINITIAL_MEMORY=4194304)

set(WEB_FILES
  ${CMAKE_SOURCE_DIR}/src/web/index.html
  ${CMAKE_SOURCE_DIR}/src/web/page-texts.js
  ${CMAKE_SOURCE_DIR}/src/web/exercise-page.js
  ${CMAKE_SOURCE_DIR}/src/web/page-screen.js
  ${CMAKE_SOURCE_DIR}/src/web/page-run.js
  ${CMAKE_SOURCE_DIR}/src/web/page-screen-keys.js
  ${CMAKE_SOURCE_DIR}/src/web/page-keys.js
  ${CMAKE_SOURCE_DIR}/src/web/page-status.js
  ${CMAKE_SOURCE_DIR}/src/web/exercise-page.css
  ${CMAKE_SOURCE_DIR}/scripts/make-web-site.mjs)
# The site: the page's modules in one, minified with esbuild-wasm (npm), and gzip copies.
find_program(NODE_EXECUTABLE node REQUIRED)
set(MAKE_WEB_SITE ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-web-site.mjs
  ${CMAKE_SOURCE_DIR}/src/web $<TARGET_FILE_DIR:array-exercise>)
add_custom_target(web_site ALL
  COMMAND ${MAKE_WEB_SITE} ${ARRAY_EXERCISE_WEB_SITE}
  DEPENDS array-exercise ${WEB_FILES}
  COMMENT "The web page in ${ARRAY_EXERCISE_WEB_SITE}")

# The web bundle: the site as a zip, to put on any plain web server, with a README.txt.
set(WEB_ZIP array-exercise-web-${PROJECT_VERSION}.zip)
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY)
add_custom_target(web_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/bundle
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bundle/array-exercise-web-${PROJECT_VERSION}
  COMMAND ${MAKE_WEB_SITE} ${CMAKE_BINARY_DIR}/bundle/array-exercise-web-${PROJECT_VERSION}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_BINARY_DIR}/README.txt ${WEB_NOTICES}
    ${CMAKE_BINARY_DIR}/bundle/array-exercise-web-${PROJECT_VERSION}/
  COMMAND ${PACK_ZIP} ${CMAKE_BINARY_DIR}/${WEB_ZIP} ${CMAKE_BINARY_DIR}/bundle
    array-exercise-web-${PROJECT_VERSION}
  DEPENDS web_site
  COMMENT "Packing ${WEB_ZIP}")
