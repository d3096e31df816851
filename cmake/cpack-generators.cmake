# Read by cpack once for each generator. The tarball holds bin/ and share/ directly under
# its folder: the Debian package installs into /usr, the tarball into a prefix of the
# user's choice.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
