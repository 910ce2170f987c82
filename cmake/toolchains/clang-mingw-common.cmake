# What both clang toolchain files for Windows share; each sets
# VEKRA_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
#
# clang compiles for the triple but against the MinGW-w64 GCC's C++ library:
# libstdc++'s headers, its import library and libgcc's, so the program uses
# libstdc++-6.dll and libgcc's DLL, the same copies the GCC-built vekra DLLs
# use. One unwinder and one C++ runtime in the process is what lets an
# exception, a std::string or a type's identity pass between the modules.
set(VEKRA_MINGW_CLANG ON)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

find_program(CMAKE_C_COMPILER NAMES clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${VEKRA_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VEKRA_MINGW_TRIPLE})
# The MinGW-w64 headers and libraries, and nothing of the Linux host's.
set(CMAKE_SYSROOT /usr/${VEKRA_MINGW_TRIPLE})

# The GCC's own directory: Debian names it "12-posix", which clang does not
# take for a version and so never finds by itself.
find_program(VEKRA_MINGW_GXX NAMES ${VEKRA_MINGW_TRIPLE}-g++-posix REQUIRED)
execute_process(COMMAND ${VEKRA_MINGW_GXX} -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(VEKRA_MINGW_GCC_DIR ${libgcc} DIRECTORY)

set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${VEKRA_MINGW_GCC_DIR}/include/c++
  ${VEKRA_MINGW_GCC_DIR}/include/c++/${VEKRA_MINGW_TRIPLE}
  ${VEKRA_MINGW_GCC_DIR}/include/c++/backward)
# clang++ links libgcc's DLL without being asked (and would warn that
# mingw-common's -shared-libgcc goes unused), so these replace its flags.
# -B: GCC's crtbegin.o and crtend.o, which register the program's unwind
# tables with libgcc (the MinGW-w64 runtime's own pair does not, and on i686 no
# exception could then be caught). -L: libstdc++ and libgcc_s. -pthread: the
# posix-threads libstdc++ calls winpthread, which GCC links by default.
set(link_flags "-B${VEKRA_MINGW_GCC_DIR} -L${VEKRA_MINGW_GCC_DIR} -pthread")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${link_flags}")
endforeach()
