# Packs PARENT/FOLDER into ZIP so that the same files give the same bytes whoever builds them,
# under any umask: the folders and the .exe 0755, every other file 0644 (a .wasm too, which
# the linker makes executable; a web server needs files that all can read); owner and group
# root, as a root build has them, through fakeroot when the builder is not root; the dates
# are SOURCE_DATE_EPOCH's (cmake -E tar takes it from the environment).
#   cmake -P cmake/pack-zip.cmake ZIP PARENT FOLDER
set(zip ${CMAKE_ARGV3})
set(parent ${CMAKE_ARGV4})
set(folder ${CMAKE_ARGV5})
if(NOT IS_DIRECTORY "${parent}/${folder}")
  message(FATAL_ERROR "pack-zip: no folder ${parent}/${folder}")
endif()

set(rwx OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(rw OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${parent}/${folder}/*")
file(CHMOD "${parent}/${folder}" PERMISSIONS ${rwx})
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" OR entry MATCHES "\\.exe$")
    file(CHMOD "${entry}" PERMISSIONS ${rwx})
  else()
    file(CHMOD "${entry}" PERMISSIONS ${rw})
  endif()
endforeach()

set(as_root "")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  find_program(FAKEROOT fakeroot)
  if(FAKEROOT)
    set(as_root ${FAKEROOT})
  else()
    message(WARNING "pack-zip: no fakeroot: the zip names you as the owner of its files, "
      "so its bytes differ from a root build's")
  endif()
endif()
file(REMOVE "${zip}")
execute_process(COMMAND ${as_root} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${folder}
  WORKING_DIRECTORY ${parent} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pack-zip: packing ${zip} failed")
endif()
