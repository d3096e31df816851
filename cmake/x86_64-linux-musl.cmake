# Cross-building for x86-64 Linux with musl as the C library (as Alpine has it), static, with
# the zig tool chain (see cmake/zig.cmake). The results run on any x86-64 Linux host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
