# clang for 32-bit x86 Windows, calling DLLs built by the MinGW-w64 GCC.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VEKRA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-common.cmake)
