# What the Windows build needs around it: the GCC runtime DLLs that every
# module imports (installed beside ours so the installed bin/ runs as it is),
# and the Wine wrapper that ctest runs Windows programs through.

set(VEKRA_RUNTIME_DLLS "")

if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # i686 GCC unwinds with DWARF-2 tables, x86-64 GCC with SEH; each has its own
  # libgcc DLL. Wine runs each width with its own loader and prefix.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(VEKRA_LIBGCC_DLL libgcc_s_seh-1.dll)
    set(VEKRA_WINEARCH win64)
    set(VEKRA_WINE_LOADER /usr/lib/wine/wine64)
  else()
    set(VEKRA_LIBGCC_DLL libgcc_s_dw2-1.dll)
    set(VEKRA_WINEARCH win32)
    set(VEKRA_WINE_LOADER wine)
  endif()
  set(winepath "")
  foreach(dll libstdc++-6.dll ${VEKRA_LIBGCC_DLL} libwinpthread-1.dll)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      # The compiler only knows its own DLLs; winpthread lives with the target's libraries.
      find_file(path_${dll} ${dll} PATHS /usr/${VEKRA_MINGW_TRIPLE}/lib NO_DEFAULT_PATH)
      set(path ${path_${dll}})
    endif()
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "vekra: cannot find the runtime DLL ${dll}")
    endif()
    list(APPEND VEKRA_RUNTIME_DLLS ${path})
    get_filename_component(dir ${path} DIRECTORY)
    string(REPLACE "/" "\\" windir "Z:${dir}")
    list(APPEND winepath "${windir}")
  endforeach()
  list(REMOVE_DUPLICATES winepath)
  string(JOIN ";" VEKRA_WINEPATH ${winepath})

  if(CMAKE_CROSSCOMPILING)
    set(VEKRA_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the tests run in")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
  endif()
endif()
