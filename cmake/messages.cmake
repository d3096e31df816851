# The messages in the user's language, and the manual in it: Russian beside English.
#
# ARRAY_EXERCISE_NLS: the command line's and the devices' messages through gettext, from the
# C library or libintl; ON where both it and msgfmt are found (never for Windows, the web
# page or a cross build), English only when OFF. The catalogues are built from po/*.po into
# locale/<language>/LC_MESSAGES/ of the build folder, the same layout as the installed one;
# the program reads them from share/locale beside its bin/ folder, else from locale/ beside
# itself (the build folder's, for the program built here), else from the installed folder,
# or from ARRAY_EXERCISE_LOCALEDIR when it is set (src/messages/catalogue.cpp).
#
# The manual in a language is made of doc/array-exercise.1.in and its translation
# doc/po/<language>.po by po4a, where it is found (ARRAY_EXERCISE_TRANSLATED_MANUALS).
#
# The languages are the files present, nowhere listed: po/<language>.po gives the messages in
# that language, doc/po/<language>.po the manual (a language without the second simply has
# no translated manual). A new file is seen at the next build (the folders are globbed again).

file(GLOB catalogue_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
file(GLOB manual_translations CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/po/*.po)
# The languages of translation files (<language>.po each), into `out`.
function(languages_of out)
  set(languages "")
  foreach(file ${ARGN})
    get_filename_component(language ${file} NAME_WE)
    list(APPEND languages ${language})
  endforeach()
  set(${out} ${languages} PARENT_SCOPE)
endfunction()
languages_of(ARRAY_EXERCISE_LANGUAGES ${catalogue_sources})
languages_of(ARRAY_EXERCISE_MANUAL_LANGUAGES ${manual_translations})
set(ARRAY_EXERCISE_CATALOGUE_DIR ${CMAKE_BINARY_DIR}/locale)

set(nls_default OFF)
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  find_package(Intl QUIET)
  find_program(MSGFMT_PROGRAM msgfmt)
  if(Intl_FOUND AND MSGFMT_PROGRAM)
    set(nls_default ON)
  endif()
endif()
option(ARRAY_EXERCISE_NLS "Messages in the user's language through gettext" ${nls_default})

set(ARRAY_EXERCISE_CATALOGUES "")
if(ARRAY_EXERCISE_NLS)
  find_package(Intl REQUIRED)
  find_program(MSGFMT_PROGRAM msgfmt REQUIRED)
  include(GNUInstallDirs)
  target_link_libraries(array_exercise_core PUBLIC Intl::Intl)
  # The catalogues' folder as installed, and as seen from the program's folder: a package or
  # a tarball may put the prefix elsewhere than the build's.
  file(RELATIVE_PATH from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LOCALEDIR})
  set_property(SOURCE src/messages/messages.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    ARRAY_EXERCISE_NLS=1)
  set_property(SOURCE src/messages/catalogue.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    ARRAY_EXERCISE_NLS=1 ARRAY_EXERCISE_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}"
    ARRAY_EXERCISE_LOCALEDIR_FROM_BINDIR="${from_bindir}")
  foreach(language ${ARRAY_EXERCISE_LANGUAGES})
    set(folder ${ARRAY_EXERCISE_CATALOGUE_DIR}/${language}/LC_MESSAGES)
    set(catalogue ${folder}/array-exercise.mo)
    add_custom_command(OUTPUT ${catalogue}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${MSGFMT_PROGRAM} --check -o ${catalogue} ${CMAKE_SOURCE_DIR}/po/${language}.po
      DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po)
    list(APPEND ARRAY_EXERCISE_CATALOGUES ${catalogue})
  endforeach()
  add_custom_target(catalogues ALL DEPENDS ${ARRAY_EXERCISE_CATALOGUES})
endif()

# AUTO (unless given ON or OFF): ON where po4a is found, looked for again at each configure,
# so that a build folder first configured without po4a has the manuals once it is installed
# (the packages made there are then the same as a fresh folder's). The value it came to is
# the plain variable of the same name, which hides the cached AUTO from here on.
set(ARRAY_EXERCISE_TRANSLATED_MANUALS AUTO CACHE STRING
  "The manual in each language of the catalogues too: ON (needs po4a), OFF, or AUTO (where po4a is found)")
set_property(CACHE ARRAY_EXERCISE_TRANSLATED_MANUALS PROPERTY STRINGS AUTO ON OFF)
if(ARRAY_EXERCISE_TRANSLATED_MANUALS STREQUAL AUTO)
  set(ARRAY_EXERCISE_TRANSLATED_MANUALS OFF)
  if(NOT WIN32 AND NOT EMSCRIPTEN AND ARRAY_EXERCISE_MANUAL_LANGUAGES)
    find_program(PO4A_PROGRAM po4a)
    if(PO4A_PROGRAM)
      set(ARRAY_EXERCISE_TRANSLATED_MANUALS ON)
    endif()
  endif()
  message(STATUS "The translated manuals (po4a found): ${ARRAY_EXERCISE_TRANSLATED_MANUALS}")
endif()
set(ARRAY_EXERCISE_TRANSLATED_MANUAL_PAGES "")
if(ARRAY_EXERCISE_TRANSLATED_MANUALS)
  find_program(PO4A_PROGRAM po4a REQUIRED)
  # The translations of the manual's source (doc/po4a.cfg: <language>/array-exercise.1.in
  # here for each doc/po/<language>.po, the .po files left as they are), then the version
  # filled in as in the English one.
  # A paragraph whose translation is missing or outdated stays English;
  # `scripts/check-manual --current` names it.
  set(fill_in "")
  foreach(language ${ARRAY_EXERCISE_MANUAL_LANGUAGES})
    set(page ${CMAKE_BINARY_DIR}/${language}/array-exercise.1)
    list(APPEND ARRAY_EXERCISE_TRANSLATED_MANUAL_PAGES ${page})
    list(APPEND fill_in COMMAND ${CMAKE_COMMAND} -DIN=${page}.in -DOUT=${page}
      -DPROJECT_VERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/configure-file.cmake)
  endforeach()
  add_custom_command(OUTPUT ${ARRAY_EXERCISE_TRANSLATED_MANUAL_PAGES}
    COMMAND ${PO4A_PROGRAM} --no-update --force --keep 0 --srcdir ${CMAKE_SOURCE_DIR}
      --destdir ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/doc/po4a.cfg
    ${fill_in}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/array-exercise.1.in ${manual_translations}
      ${CMAKE_SOURCE_DIR}/doc/po4a.cfg ${CMAKE_SOURCE_DIR}/cmake/configure-file.cmake)
  add_custom_target(translated_manuals ALL DEPENDS ${ARRAY_EXERCISE_TRANSLATED_MANUAL_PAGES})
endif()
