# cmake -DIN=FILE -DOUT=FILE -DPROJECT_VERSION=X.Y.Z -P cmake/configure-file.cmake: IN's
# @VARIABLES@ filled in, at build time (for files that are themselves made by the build).
configure_file(${IN} ${OUT} @ONLY)
