# The manual page, the documents, and the packages made of the install tree: a Debian
# package and a tarball (`cpack` in the build directory, `make package`).

# The manual page and the changelog carry the project's version; both are installed
# compressed, as Debian wants them (gzip -n: no name or time stamp inside).
configure_file(doc/array-exercise.1.in ${CMAKE_BINARY_DIR}/array-exercise.1 @ONLY)
configure_file(packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(file array-exercise.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_BINARY_DIR}/${file} > ${CMAKE_BINARY_DIR}/${file}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(documents ALL
  DEPENDS ${CMAKE_BINARY_DIR}/array-exercise.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/array-exercise)
install(FILES ${CMAKE_BINARY_DIR}/array-exercise.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE packaging/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${DOC_DIR})

set(CPACK_PACKAGE_NAME array-exercise)
set(CPACK_PACKAGE_VENDOR "The array-exercise developers")
set(CPACK_PACKAGE_CONTACT "The array-exercise developers <developers@array-exercise.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exercise on integer arrays on the text screen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY array-exercise)
set(CPACK_PACKAGE_FILE_NAME
  array-exercise-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR TGZ)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Debian: array-exercise_<version>_<arch>.deb, its library dependencies computed.
if(EXISTS /usr/bin/dpkg-shlibdeps)
  list(APPEND CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://array-exercise.org/")
# The synopsis is the summary above; these are the lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A small interactive console exercise: it asks for the length of an integer
array A, fills A with pseudo-random integers from -5 to 5 and shows it,
forms B from the elements of A that lie in -1..2 and shows B, then waits
for one key. Russian texts, the line editor of the PC text screen, and exit
codes a caller can rely on.")

include(CPack)
