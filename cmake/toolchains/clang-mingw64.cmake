# clang for 64-bit x86 Windows, calling DLLs built by the MinGW-w64 GCC.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VEKRA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-common.cmake)
