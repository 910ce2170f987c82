# vekra_add_library(<name> [DESCRIPTION <text>] SOURCES ...
#                   [WINDOWS_SOURCES ...] [POSIX_SOURCES ...]
#                   [UNOPTIMISED_TEST_COPY])
#
# Builds the shared library vekra_<name> (alias vekra::<name>) from <name>/src.
# Nothing leaves it but what its export list names: src/vekra_<name>.def on
# Windows (which also pins the ordinals), src/vekra_<name>.map on ELF; every
# other symbol is hidden. On Windows the DLL carries a version resource, and
# the build leaves no trace of where or when it ran (no build paths, no PE
# time stamp), so the same commit gives the same bytes wherever it is built.
#
# On ELF the library is hardened as distributions build theirs (see
# vekra_harden), and its SONAME follows the binary interface rule below.
#
# It also defines vekra_<name>_testable, a static library of the same sources
# without the platform layer, so tests can link their own stand-in for it,
# and with UNOPTIMISED_TEST_COPY vekra_<name>_O0, the shared library built at
# -O0 (both only when the tests are built).

# The version resources name the licence's copyright holder.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VEKRA_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[0-9, -]+ " "" VEKRA_COPYRIGHT_HOLDER "${VEKRA_COPYRIGHT}")
if(NOT VEKRA_COPYRIGHT OR VEKRA_COPYRIGHT_HOLDER STREQUAL VEKRA_COPYRIGHT)
  message(FATAL_ERROR "vekra: no \"Copyright (c) <year> <holder>\" line in LICENSE")
endif()

function(vekra_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic -Wconversion -Wshadow)
  if(VEKRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The binary interface rule. From 1.0 on, releases of one major version keep
# the interface (libvekra_system.so.1 for every 1.x); before 1.0 a minor
# release may break it, so the minor is part of the SONAME
# (libvekra_system.so.0.1) and the CMake package accepts only the same minor.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(VEKRA_SOVERSION 0.${PROJECT_VERSION_MINOR})
  set(VEKRA_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(VEKRA_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(VEKRA_VERSION_COMPATIBILITY SameMajorVersion)
endif()

# A builder who chose a _FORTIFY_SOURCE level keeps it.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if("${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}" MATCHES "_FORTIFY_SOURCE")
  set(VEKRA_FORTIFY OFF)
else()
  set(VEKRA_FORTIFY ON)
endif()

# The C library every ELF library of ours names as needed. glibc's libc.so is
# a linker script whose libraries the linker takes in only when used, flags or
# not, so there it is libc.so.6 itself.
if(NOT WIN32)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
    OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${libc}" AND EXISTS "${libc}")
    set(VEKRA_LIBC -l:libc.so.6)
  else()
    set(VEKRA_LIBC -lc)
  endif()
endif()

# vekra_harden(<target>): on ELF, what a distribution's hardened build gives:
# stack canaries, checked libc calls where an optimised build knows the
# buffer sizes (level 3 where the compiler and C library offer it, else they
# fall back to 2), and relocations resolved at load time and then made
# read-only. Sanitizer builds do without the checked calls, which the
# sanitizers replace. Windows modules get none of it: MinGW's canaries and
# checked calls live in libssp-0.dll, one more runtime DLL for every caller.
function(vekra_harden target)
  if(WIN32)
    return()
  endif()
  target_compile_options(${target} PRIVATE -fstack-protector-strong)
  if(VEKRA_FORTIFY AND NOT VEKRA_SANITIZER)
    # -U first: some compilers define it already, and a redefinition warns.
    target_compile_options(${target} PRIVATE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>)
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
endfunction()

# vekra_relative_path(<variable> <from folder> <to folder>): the path from one
# folder to another, with no trailing slash ("../.." rather than "../../").
function(vekra_relative_path variable from to)
  file(RELATIVE_PATH path ${from} ${to})
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# vekra_map_build_paths(<target>): what we ship names no folder of the build
# machine: debug info and file names point into one fixed
# source root (in a debugger, substitute your checkout for it). The later map
# wins, so a build folder inside the source tree keeps its own. Flags that
# already map the source folder (a distribution's, mapping it to its own
# root) are left to do it alone: ours would come after them and win.
set(VEKRA_MAPPED_SOURCE_DIR /usr/src/vekra-${PROJECT_VERSION})
set(VEKRA_FLAGS_MAP_SOURCE OFF)
string(REGEX MATCHALL "-f(file|debug)-prefix-map=[^= ]+=" VEKRA_FLAG_MAPS
  "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
foreach(map IN LISTS VEKRA_FLAG_MAPS)
  string(REGEX REPLACE "^-f(file|debug)-prefix-map=(.*)=$" "\\2" mapped "${map}")
  string(REGEX REPLACE "(.)/$" "\\1" mapped "${mapped}")
  string(FIND "${PROJECT_SOURCE_DIR}/" "${mapped}/" at)
  if(at EQUAL 0)
    set(VEKRA_FLAGS_MAP_SOURCE ON)
  endif()
endforeach()
function(vekra_map_build_paths target)
  if(VEKRA_FLAGS_MAP_SOURCE)
    return()
  endif()
  set(root ${VEKRA_MAPPED_SOURCE_DIR})
  target_compile_options(${target} PRIVATE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${root}
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=${root}/build)
endfunction()

# vekra_windows_module(<target> <internal name> <file name> <description> <VFT_DLL|VFT_APP>):
# what every Windows module we ship has: build paths mapped, no PE time stamp,
# and a version resource.
function(vekra_windows_module target internal file description type)
  vekra_map_build_paths(${target})
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  set(VEKRA_RC_NAME ${internal})
  set(VEKRA_RC_FILE ${file})
  set(VEKRA_RC_DESCRIPTION "${description}")
  set(VEKRA_RC_FILETYPE ${type})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()

# vekra_shared_library(<target> <name> <description> <sources>...): the shared
# library itself, with vekra_<name>'s export list, visibility and version
# resource.
function(vekra_shared_library target name description)
  string(TOUPPER ${name} upper)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)
  add_library(${target} SHARED ${ARGN})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # The library's private headers sit beside its sources.
  target_include_directories(${target} PRIVATE ${src})
  target_compile_features(${target} PUBLIC cxx_std_11)
  target_compile_definitions(${target} PRIVATE VEKRA_${upper}_BUILDING)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  vekra_target_warnings(${target})
  vekra_harden(${target})

  if(WIN32)
    # vekra_system.dll rather than libvekra_system.dll: the name callers load.
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_sources(${target} PRIVATE ${src}/vekra_${name}.def)
    vekra_windows_module(${target} vekra_${name} ${target}.dll "${description}" VFT_DLL)
  else()
    # Calls inside the library to its own exports bind directly, as on Windows,
    # so they can be inlined.
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    vekra_map_build_paths(${target})
    # Every library names the C library it runs on, even one that calls
    # nothing in it (a linker that drops unused libraries would leave none).
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${src}/vekra_${name}.map -Wl,--no-undefined
      LINKER:--push-state,--no-as-needed ${VEKRA_LIBC} LINKER:--pop-state)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${src}/vekra_${name}.map)
  endif()
endfunction()

function(vekra_add_library name)
  cmake_parse_arguments(ARG "UNOPTIMISED_TEST_COPY" "DESCRIPTION"
    "SOURCES;WINDOWS_SOURCES;POSIX_SOURCES" ${ARGN})
  string(TOUPPER ${name} upper)
  set(target vekra_${name})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)

  if(WIN32)
    set(platform_sources ${ARG_WINDOWS_SOURCES})
  else()
    set(platform_sources ${ARG_POSIX_SOURCES})
  endif()

  vekra_shared_library(${target} ${name} "${ARG_DESCRIPTION}" ${ARG_SOURCES} ${platform_sources})
  add_library(vekra::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${VEKRA_SOVERSION})

  if(VEKRA_BUILD_TESTS AND ARG_WINDOWS_SOURCES)
    add_library(${target}_testable STATIC ${ARG_SOURCES})
    target_include_directories(${target}_testable PUBLIC
      ${CMAKE_CURRENT_SOURCE_DIR}/include ${src})
    target_compile_definitions(${target}_testable PUBLIC VEKRA_${upper}_STATIC)
    target_compile_features(${target}_testable PUBLIC cxx_std_11)
    vekra_target_warnings(${target}_testable)
  endif()

  # ${target}_O0: the library as a build at -O0 makes it, for the tests of
  # behaviour that an optimiser can hide (a dead store it removes, say).
  # Callers that take vekra in through add_subdirectory may build it so.
  if(VEKRA_BUILD_TESTS AND ARG_UNOPTIMISED_TEST_COPY)
    vekra_shared_library(${target}_O0 ${name} "${ARG_DESCRIPTION}" ${ARG_SOURCES}
      ${platform_sources})
    # Without optimisation there are no checked calls, and glibc warns so.
    target_compile_options(${target}_O0 PRIVATE -O0 -U_FORTIFY_SOURCE)
  endif()
endfunction()
