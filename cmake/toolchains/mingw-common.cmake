# What both MinGW-w64 GCC toolchain files share; each sets VEKRA_MINGW_TRIPLE
# and CMAKE_SYSTEM_PROCESSOR first. The posix threads variant of the compiler
# is used because the win32 variant has no std::thread, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)

# The clang toolchain files bring their own compilers and share the rest.
if(NOT VEKRA_MINGW_CLANG)
  find_program(CMAKE_C_COMPILER NAMES ${VEKRA_MINGW_TRIPLE}-gcc-posix REQUIRED)
  find_program(CMAKE_CXX_COMPILER NAMES ${VEKRA_MINGW_TRIPLE}-g++-posix REQUIRED)
endif()
find_program(CMAKE_RC_COMPILER NAMES ${VEKRA_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${VEKRA_MINGW_TRIPLE}-objdump REQUIRED)

# Further roots (an installed vekra, say) may come from -DCMAKE_FIND_ROOT_PATH.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VEKRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime is linked as DLLs into every module, so that an exception
# thrown in one module is caught in another with one copy of libgcc's unwinder
# and of libstdc++ (which DW2 unwinding on i686 requires, and SEH unwinding on
# x86-64 keeps simple).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-shared-libgcc")
