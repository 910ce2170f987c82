# cmake -P RunConsumer.cmake: configures, builds, installs and runs one of the
# example consumer projects against an installed vekra, the way a user's
# project would. Variables:
#   SOURCE, BUILD   the example's source and build folders
#   PREFIX          the installed vekra; the example installs into it too
#   LIBDIR          its library folder under PREFIX (default lib), or an
#                   absolute folder (with STAGE, one under /usr)
#   GENERATOR       the CMake generator (default Ninja): the one vekra's
#                   own build uses
#   PROGRAM         the program to run
#   TOOLCHAIN       optional toolchain file (cross builds)
#   EMULATOR        optional runner for cross-built programs
#   INSTALLED=ON    run the installed program from PREFIX/bin (else from BUILD/bin)
#   ARGS            further configure arguments, ;-separated
#   ARCHIVE         optional release archive, unpacked first: PREFIX is then
#                   the folder it holds, checked to hold the package only
#   STAGE           optional vekra source tree, first built for /usr with
#                   LIBDIR and installed with DESTDIR, as a distribution
#                   packages it: PREFIX is then <DESTDIR>/usr; the files
#                   name /usr, and are found where they are staged through
#                   PKG_CONFIG_SYSROOT_DIR, not through the compiler's own
#                   default paths
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_INSTALL_PREFIX=${PREFIX})
if(TOOLCHAIN)
  # The installed tree is one of the roots a cross build searches.
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${PREFIX})
endif()
# pkg-config looks only at the installed tree.
if(NOT LIBDIR)
  set(LIBDIR lib)
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(final_libdir /usr/${LIBDIR})
if(STAGE)
  get_filename_component(destdir ${PREFIX} DIRECTORY)
  if(NOT PREFIX STREQUAL "${destdir}/usr")
    message(FATAL_ERROR "STAGE needs a PREFIX ending in /usr, not ${PREFIX}")
  endif()
  if(IS_ABSOLUTE "${LIBDIR}")
    set(final_libdir ${LIBDIR})
  endif()
  set(ENV{PKG_CONFIG_LIBDIR} ${destdir}${final_libdir}/pkgconfig)
elseif(IS_ABSOLUTE "${LIBDIR}")
  set(ENV{PKG_CONFIG_LIBDIR} ${LIBDIR}/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/${LIBDIR}/pkgconfig)
endif()

if(STAGE)
  file(REMOVE_RECURSE ${destdir} ${BUILD}-vekra)
  set(stage_configure ${CMAKE_COMMAND} -S ${STAGE} -B ${BUILD}-vekra -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEKRA_BUILD_TESTS=OFF -DVEKRA_BUILD_TOOLS=OFF
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=${LIBDIR})
  if(TOOLCHAIN)
    list(APPEND stage_configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  endif()
  run(${stage_configure})
  run(${CMAKE_COMMAND} --build ${BUILD}-vekra)
  run(${CMAKE_COMMAND} -E env DESTDIR=${destdir} ${CMAKE_COMMAND} --install ${BUILD}-vekra)
  # The files name /usr, where the tree will lie, so pkg-config drops the -L
  # of a system library folder, and nothing but the final libdir shows...
  find_program(pkg_config NAMES pkg-config REQUIRED)
  execute_process(COMMAND ${pkg_config} --variable pc_system_libdirs pkg-config
    OUTPUT_VARIABLE system_libdirs OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE ":" ";" system_libdirs "${system_libdirs}")
  set(expected "-L${final_libdir} -lvekra_system")
  list(FIND system_libdirs ${final_libdir} system_index)
  if(NOT system_index EQUAL -1)
    set(expected "-lvekra_system")
  endif()
  execute_process(COMMAND ${pkg_config} --libs vekra_system
    OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT libs STREQUAL expected)
    message(FATAL_ERROR "pkg-config --libs vekra_system of a tree for /usr with ${LIBDIR}: "
      "'${libs}', not '${expected}'")
  endif()
  # ...and the staged tree is found where it lies through the sysroot.
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${destdir})
endif()

if(ARCHIVE)
  get_filename_component(unpacked ${PREFIX} DIRECTORY)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${ARCHIVE})
  # The libraries, their headers and package files, and of our programs only
  # vekra-err, with its manual as text.
  file(GLOB top RELATIVE ${PREFIX} ${PREFIX}/*)
  list(SORT top)
  if(NOT EXISTS ${PREFIX}/bin/vekra-err.exe)
    message(FATAL_ERROR "${ARCHIVE} holds no bin/vekra-err.exe")
  endif()
  file(GLOB_RECURSE bin RELATIVE ${PREFIX} ${PREFIX}/bin/*)
  list(FILTER bin EXCLUDE REGEX "^bin/([^/]+\\.dll|vekra-err\\.exe)$")
  file(GLOB_RECURSE lib RELATIVE ${PREFIX} ${PREFIX}/lib/*)
  list(FILTER lib EXCLUDE REGEX "^lib/(lib[^/]+\\.dll\\.a|cmake/vekra/[^/]+\\.cmake|pkgconfig/[^/]+\\.pc)$")
  file(GLOB_RECURSE share RELATIVE ${PREFIX} ${PREFIX}/share/*)
  list(FILTER share EXCLUDE REGEX "^share/licenses/[^/]+/[^/]+$")
  if(NOT top STREQUAL "BUILDINFO.txt;LICENSE;README.txt;bin;include;lib;share;vekra-err.txt" OR bin OR lib
     OR share)
    message(FATAL_ERROR "${ARCHIVE} holds more or less than the package: ${top} ${bin} ${lib} ${share}")
  endif()
  # The archive's stripped vekra-err runs with only its bin/ for DLLs.
  set(ENV{VEKRA_WINEPATH} "")
  execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/vekra-err.exe 0x80070005
    OUTPUT_VARIABLE said RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT said MATCHES "E_ACCESSDENIED")
    message(FATAL_ERROR "the archive's vekra-err.exe failed (${result}): ${said}")
  endif()
endif()

file(REMOVE_RECURSE ${BUILD})
run(${configure} ${ARGS})
run(${CMAKE_COMMAND} --build ${BUILD})

if(INSTALLED)
  run(${CMAKE_COMMAND} --install ${BUILD})
  set(program ${PREFIX}/bin/${PROGRAM})
  # The installed bin/ must carry every DLL it needs: no search path beyond it.
  set(ENV{VEKRA_WINEPATH} "")
else()
  set(program ${BUILD}/bin/${PROGRAM})
endif()
run(${EMULATOR} ${program})
