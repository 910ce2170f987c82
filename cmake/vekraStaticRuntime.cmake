# Part of vekra's CMake package for 32-bit Windows, where exceptions unwind
# with DWARF-2 tables. A program linked with both -static-libgcc and
# -static-libstdc++, or with -static, ends with exit code 3 at its own first
# throw once vekra's DLLs are loaded: its start-up code registers its unwind
# tables with the libgcc_s_dw2-1.dll that our DLLs bring into the process,
# while its static unwinder searches only its own, empty list. Each flag alone
# is fine. At the end of the configure step this warns about every target that
# links vekra and is linked so.

function(_vekra_static_runtime_check_target target directory)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(NOT "${libraries}" MATCHES "vekra::")
    return()
  endif()

  string(REPLACE "_LIBRARY" "" kind ${type})
  string(REPLACE "EXECUTABLE" "EXE" kind ${kind})
  get_directory_property(build_type DIRECTORY ${directory} DEFINITION CMAKE_BUILD_TYPE)
  get_directory_property(configurations DIRECTORY ${directory} DEFINITION CMAKE_CONFIGURATION_TYPES)
  set(flags "")
  set(sources "")
  foreach(variable CMAKE_CXX_FLAGS CMAKE_${kind}_LINKER_FLAGS)
    set(names ${variable})
    foreach(configuration IN LISTS build_type configurations)
      string(TOUPPER ${configuration} configuration)
      list(APPEND names ${variable}_${configuration})
    endforeach()
    foreach(name IN LISTS names)
      get_directory_property(value DIRECTORY ${directory} DEFINITION ${name})
      if(value MATCHES "-static")
        list(APPEND flags ${value})
        list(APPEND sources ${name})
      endif()
    endforeach()
  endforeach()
  foreach(property LINK_OPTIONS LINK_FLAGS LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value AND "${value}" MATCHES "-static")
      list(APPEND flags ${value})
      list(APPEND sources ${property})
    endif()
  endforeach()

  # A flag stands alone, or ends a generator expression's condition.
  set(before "(^|[ ;:\"])")
  set(after "([ ;>\"]|$)")
  if("${flags}" MATCHES "${before}-static${after}"
     OR ("${flags}" MATCHES "${before}-static-libgcc${after}"
         AND "${flags}" MATCHES "${before}-static-libstdc\\+\\+${after}"))
    list(REMOVE_DUPLICATES sources)
    string(JOIN ", " sources ${sources})
    message(WARNING "vekra: ${target} links vekra and is linked with both -static-libgcc and "
      "-static-libstdc++, or with -static (from ${sources}). On 32-bit Windows such a program "
      "ends with exit code 3 at its first throw, even one it catches itself: its start-up code "
      "registers its unwind tables with the libgcc_s_dw2-1.dll that vekra's DLLs load, while "
      "its own static unwinder searches only its own, empty list. Link the GCC runtime shared "
      "(the compiler's default) and ship its DLLs from vekra's bin/ beside the program; if you "
      "must link statically, pass only one of -static-libgcc and -static-libstdc++.")
  endif()
endfunction()

function(_vekra_static_runtime_check directory)
  get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    _vekra_static_runtime_check_target(${target} ${directory})
  endforeach()
  get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _vekra_static_runtime_check(${subdirectory})
  endforeach()
endfunction()

# Once per configure, when every target exists.
get_property(_vekra_static_runtime_deferred GLOBAL PROPERTY _VEKRA_STATIC_RUNTIME_DEFERRED)
if(NOT _vekra_static_runtime_deferred AND NOT CMAKE_VERSION VERSION_LESS 3.19)
  set_property(GLOBAL PROPERTY _VEKRA_STATIC_RUNTIME_DEFERRED ON)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vekra_static_runtime_check ${CMAKE_SOURCE_DIR})
endif()
unset(_vekra_static_runtime_deferred)
