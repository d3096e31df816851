# The WebAssembly build with Emscripten, and the static site made of it: one index.html that
# holds the page, its scripts and style, the program's .js and .wasm; its service worker.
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
# Asyncify only where the program waits: the functions that can be on the stack when the
# device waits for a key (web_wait_for_key). To find them again (after a change of the
# console, the driver or the device): link once with --profiling-funcs, and log
# `new Error().stack` (with Error.stackTraceLimit raised) in the page's exerciseWaitForKey
# over a run to its end, a malformed length and a break; every wasm function named there
# belongs here. One missing, and the run stops at its first wait (the web tests go red:
# "unreachable" or a run that never shows the prompt). dynCall_vi is the thunk through which
# main calls the run inside its try: with nothing after its call it lets an unwind through
# even when left out, so no test shows it missing; it stays, as the stack names it. Beside
# Asyncify on every function that calls out, this saves 8.8 KB of the .wasm (2.0 KB gzipped).
set(WEB_ASYNCIFY_WAITERS
  main
  dynCall_vi
  "exercise::(anonymous namespace)::RunExercise(console::Console&, console::RunOptions const&)"
  "console::Console::ReadLine()"
  "console::Console::ReadKey()"
  "console::WebDevice::ReadKey()")
list(JOIN WEB_ASYNCIFY_WAITERS "\n" WEB_ASYNCIFY_LINES)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/asyncify-only.txt CONTENT "${WEB_ASYNCIFY_LINES}\n")
target_compile_options(array_exercise_core PUBLIC -fexceptions -flto -Oz)
target_link_options(array-exercise PRIVATE
  -fexceptions -flto -Oz -sMALLOC=emmalloc
  -sINCOMING_MODULE_JS_API=['arguments','instantiateWasm','print','printErr'] -sTEXTDECODER=2
  -sSUPPORT_ERRNO=0
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_ONLY=@${CMAKE_BINARY_DIR}/asyncify-only.txt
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
  ${CMAKE_SOURCE_DIR}/src/web/page-type-ahead.js
  ${CMAKE_SOURCE_DIR}/src/web/service-worker.js
  ${CMAKE_SOURCE_DIR}/scripts/make-web-site.mjs)
set_property(TARGET array-exercise APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/asyncify-only.txt)
# The site: the page in one file, minified with esbuild-wasm (npm), and gzip and Brotli copies.
find_program(NODE_EXECUTABLE node REQUIRED)
set(MAKE_WEB_SITE ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-web-site.mjs
  ${CMAKE_SOURCE_DIR}/src/web $<TARGET_FILE_DIR:array-exercise>)
add_custom_target(web_site ALL
  COMMAND ${MAKE_WEB_SITE} ${ARRAY_EXERCISE_WEB_SITE}
  DEPENDS array-exercise ${WEB_FILES}
  COMMENT "The web page in ${ARRAY_EXERCISE_WEB_SITE}")

# The web bundle: the site as a zip, to open from disk or put on any web server, with a
# README.txt.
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
