# Read by cpack once for each generator. The tarball holds bin/ and share/ directly under
# its folder: the Debian package installs into /usr, the tarball into a prefix of the
# user's choice.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
# The Debian package: the program and its manual page (the component without a name) and
# Debian's own documents (component "debian"), not the README and licence of other installs.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${build_dir};${project};Unspecified;/;${build_dir};${project};debian;/")
endif()
