# What the Windows zip and the web zip share.
#
# The notices of the parts linked into a program that ships without the Debian copyright (the
# Windows .exe, the web page's .wasm): packaging/notices/NAME.txt as NAME-LICENSE.txt in a
# folder of the build, with the line ends of the package (LF or CRLF). Which parts a program
# has is packaging/notices/parts, checked against its link by scripts/check-notices.
#   package_notices(VARIABLE NEWLINE NAME...): VARIABLE lists the files made.
function(package_notices variable newline)
  set(files "")
  foreach(name IN LISTS ARGN)
    file(READ ${CMAKE_SOURCE_DIR}/packaging/notices/${name}.txt text)
    set(file ${CMAKE_BINARY_DIR}/notices/${name}-LICENSE.txt)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" NEWLINE_STYLE ${newline})
    list(APPEND files ${file})
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# The command that packs a staged folder into a zip, the same bytes whoever builds it:
#   ${PACK_ZIP} ZIP PARENT FOLDER   (cmake/pack-zip.cmake)
set(PACK_ZIP ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/pack-zip.cmake)
