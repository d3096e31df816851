# The manual page, the documents, and the packages made of the install tree: a Debian
# package and a tarball (`cpack` in the build directory, `make package`).

# The manual page and the changelog carry the project's version; both are installed
# compressed, as Debian wants them (gzip -n: no name or time stamp inside).
configure_file(doc/array-exercise.1.in ${CMAKE_BINARY_DIR}/array-exercise.1 @ONLY)

# Who made the package: ARRAY_EXERCISE_MAINTAINER, or else the packager's name and address as
# Debian's own tools take them (DEBFULLNAME and DEBEMAIL, then NAME and EMAIL). Without any,
# a name that says so, under the .invalid domain, which is reserved never to exist.
set(maintainer "Unknown packager <packager@unknown.invalid>")
foreach(pair "DEBFULLNAME;DEBEMAIL" "NAME;EMAIL")
  list(GET pair 0 name_variable)
  list(GET pair 1 mail_variable)
  set(name "$ENV{${name_variable}}")
  set(mail "$ENV{${mail_variable}}")
  if(mail MATCHES "^(.+) <(.+)>$")
    if(name STREQUAL "")
      set(name "${CMAKE_MATCH_1}")
    endif()
    set(mail "${CMAKE_MATCH_2}")
  endif()
  if(NOT name STREQUAL "" AND NOT mail STREQUAL "")
    set(maintainer "${name} <${mail}>")
    break()
  endif()
endforeach()
set(ARRAY_EXERCISE_MAINTAINER "${maintainer}" CACHE STRING
  "The packages' maintainer, \"Name <address>\" (default: DEBFULLNAME and DEBEMAIL)")
set(ARRAY_EXERCISE_HOMEPAGE "" CACHE STRING "The Debian package's Homepage field (none if empty)")

# The Debian changelog is made of CHANGELOG.md: the items of this version's section.
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md changes)
string(FIND "${changes}" "\n## ${PROJECT_VERSION} " start)
if(start EQUAL -1)
  message(FATAL_ERROR "CHANGELOG.md has no section '## ${PROJECT_VERSION} (date)'")
endif()
string(SUBSTRING "${changes}" ${start} -1 changes)
string(REGEX REPLACE "^\n## [^\n]*\n" "" changes "${changes}")
string(FIND "${changes}" "\n## " end)
string(SUBSTRING "${changes}" 0 ${end} changes)
string(STRIP "${changes}" changes)
string(REPLACE "`" "" changes "${changes}")
string(REGEX REPLACE "(^|\n)- " "\\1  * " changes "${changes}")
string(REGEX REPLACE "\n  ([^ *])" "\n    \\1" changes "${changes}")
set(DEBIAN_CHANGES "${changes}")
configure_file(packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
# The README too, for the Debian package (Debian compresses the documents that are longer).
configure_file(README.md ${CMAKE_BINARY_DIR}/README.md COPYONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(file array-exercise.1 changelog README.md)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_BINARY_DIR}/${file} > ${CMAKE_BINARY_DIR}/${file}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(documents ALL
  DEPENDS ${CMAKE_BINARY_DIR}/array-exercise.1.gz ${CMAKE_BINARY_DIR}/changelog.gz
  ${CMAKE_BINARY_DIR}/README.md.gz)

# The translations (cmake/messages.cmake): the message catalogues and the manual pages.
foreach(catalogue ${ARRAY_EXERCISE_CATALOGUES})
  get_filename_component(folder ${catalogue} DIRECTORY)
  file(RELATIVE_PATH folder ${ARRAY_EXERCISE_CATALOGUE_DIR} ${folder})
  install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${folder})
endforeach()
foreach(page ${ARRAY_EXERCISE_TRANSLATED_MANUAL_PAGES})
  get_filename_component(folder ${page} DIRECTORY)
  get_filename_component(language ${folder} NAME)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${page} > ${page}.gz
    DEPENDS ${page})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  list(APPEND translated_manuals_gz ${page}.gz)
endforeach()
if(translated_manuals_gz)
  # After the target that makes the pages, so that no two rules make one page at once.
  add_custom_target(translated_manuals_gz ALL DEPENDS ${translated_manuals_gz})
  add_dependencies(translated_manuals_gz translated_manuals)
endif()

# The documents: the README and the licence, in CMAKE_INSTALL_DOCDIR (share/doc/array-exercise
# unless given), for `cmake --install` and the binary tarball; the Debian package has its own
# instead (component "debian", which only it installs: cmake/cpack-generators.cmake): the
# copyright, which holds the licence, the Debian changelog and the README compressed.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/array-exercise)
endif()
install(FILES ${CMAKE_BINARY_DIR}/array-exercise.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
install(FILES packaging/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  ${CMAKE_BINARY_DIR}/README.md.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/array-exercise
  COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME array-exercise)
set(CPACK_PACKAGE_VENDOR "The array-exercise developers")
set(CPACK_PACKAGE_CONTACT "${ARRAY_EXERCISE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exercise on integer arrays on the text screen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_INSTALL_DIRECTORY array-exercise)
# The binary tarball, array-exercise-<version>-linux-x86_64.tar.gz (the source release is
# array-exercise-<version>.tar.gz): bin/ and share/ under one folder, no usr/, so that it
# unpacks into a prefix such as ~/.local (cmake/cpack-generators.cmake).
string(TOLOWER "${CMAKE_SYSTEM_NAME}" system_name)
set(CPACK_PACKAGE_FILE_NAME array-exercise-${PROJECT_VERSION}-${system_name}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR TGZ)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack-generators.cmake)

# Debian: array-exercise_<version>_<arch>.deb, its library dependencies computed.
if(EXISTS /usr/bin/dpkg-shlibdeps)
  list(APPEND CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NOT ARRAY_EXERCISE_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ARRAY_EXERCISE_HOMEPAGE}")
endif()
# The synopsis is the summary above; these are the lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A small interactive console exercise: it asks for the length of an integer
array A, fills A with pseudo-random integers from -5 to 5 and shows it,
forms B from the elements of A that lie in -1..2 and shows B, then waits
for one key. Russian texts, the line editor of the PC text screen, and exit
codes a caller can rely on.")

include(CPack)

# `make uninstall` (the `uninstall` target): removes what the last install wrote, as listed in
# install_manifest.txt of the build directory.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Removing the files of install_manifest.txt")
