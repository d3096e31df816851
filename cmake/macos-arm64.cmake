# Cross-building for macOS on Apple silicon with the zig tool chain (see cmake/zig.cmake);
# the few library stubs and headers zig does not bring are in cmake/macos.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
