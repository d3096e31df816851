# Cross-building for macOS on x86-64 with the zig tool chain (see cmake/zig.cmake); the few
# library stubs and headers zig does not bring are in cmake/macos.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
