# What both macOS toolchain files share. zig brings macOS's headers and the stub of its C
# library, not libiconv's stub nor <util.h> (forkpty, for the bench): cmake/macos has
# stand-ins written from their documented interfaces, looked at after the system's headers.
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_C_FLAGS_INIT "-idirafter ${CMAKE_CURRENT_LIST_DIR}/macos")
set(CMAKE_CXX_FLAGS_INIT "-idirafter ${CMAKE_CURRENT_LIST_DIR}/macos")
set(Iconv_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/macos/libiconv.tbd CACHE FILEPATH "")
set(Iconv_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/macos CACHE PATH "")
# Only an install rewrites install names, and nothing is installed from these builds.
set(CMAKE_INSTALL_NAME_TOOL true CACHE FILEPATH "")
