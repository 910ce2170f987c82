# cmake -P RunConsumer.cmake: configures, builds, installs and runs one of the
# example consumer projects against an installed vekra, the way a user's
# project would. Variables:
#   SOURCE, BUILD   the example's source and build folders
#   PREFIX          the installed vekra; the example installs into it too
#   PROGRAM         the program to run
#   TOOLCHAIN       optional toolchain file (cross builds)
#   EMULATOR        optional runner for cross-built programs
#   INSTALLED=ON    run the installed program from PREFIX/bin (else from BUILD/bin)
#   ARGS            further configure arguments, ;-separated
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_INSTALL_PREFIX=${PREFIX})
if(TOOLCHAIN)
  # The installed tree is one of the roots a cross build searches.
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${PREFIX})
endif()
# pkg-config looks only at the installed tree.
set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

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
