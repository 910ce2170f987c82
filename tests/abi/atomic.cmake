# vekra_atomic: where its pool lies and what its four operations compile to,
# read from the built library. Sanitizers instrument the code, so their builds
# check the layout only.
if(NOT TARGET vekra_atomic)
  return()
endif()

# The object files go along (the compiler's, not the version resource's): the
# pool's alignment is checked where the compiler declares it, not only where
# one link happened to put it.
set(compiled "[.]o(bj)?$")
set(atomic_objects "$<FILTER:$<TARGET_OBJECTS:vekra_atomic>,INCLUDE,${compiled}>")
if(VEKRA_SANITIZED)
  vekra_add_script_test(abi.atomic.lockpool check_lockpool.py
    ${VEKRA_EXPORT_FORMAT} ${VEKRA_OBJDUMP} $<TARGET_FILE:vekra_atomic> --layout-only
    --objects ${atomic_objects})
  return()
endif()

vekra_add_script_test(abi.atomic.lockpool check_lockpool.py
  ${VEKRA_EXPORT_FORMAT} ${VEKRA_OBJDUMP} $<TARGET_FILE:vekra_atomic>
  --objects ${atomic_objects})

# The same source built again as a builder might: other optimisation levels,
# and tunings under which a compiler's own fence becomes mfence. The library's
# pinned options still come last, so every copy must pass the same check.
set(lockpool_source ${PROJECT_SOURCE_DIR}/atomic/src/lockpool.cpp)
get_source_file_property(lockpool_pinned ${lockpool_source}
  DIRECTORY ${PROJECT_SOURCE_DIR}/atomic COMPILE_OPTIONS)
set_source_files_properties(${lockpool_source} PROPERTIES COMPILE_OPTIONS "${lockpool_pinned}")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(lockpool_flag_sets "-O0" "-Os" "-O3 -march=pentium4 -mtune=k8" "-O1 -march=atom")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  # An LSE core (swpab), an ARMv8.0 one (ldaxrb/stxrb), and a request for the
  # outline helpers that the library's own options must override.
  # Then branch protection as distributions turn it on: landing pads (bti c)
  # with return addresses signed where needed, and signed in leaf functions
  # too (paciasp/autiasp).
  set(lockpool_flag_sets "-O0" "-Os -moutline-atomics" "-O3 -mcpu=neoverse-n1" "-O1 -mcpu=cortex-a53"
    "-O2 -mbranch-protection=standard" "-O2 -mbranch-protection=pac-ret+leaf+bti")
else()
  set(lockpool_flag_sets "-O0" "-Os" "-O3 -march=x86-64-v3" "-O1 -mtune=k8")
endif()
# x86's landing pads (endbr64) where the compiler puts them, on ELF.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$" AND NOT WIN32)
  list(APPEND lockpool_flag_sets "-O2 -fcf-protection=full")
endif()

foreach(flags IN LISTS lockpool_flag_sets)
  string(MAKE_C_IDENTIFIER "${flags}" suffix)
  string(REGEX REPLACE "^_+" "" suffix "${suffix}")
  set(target lockpool_flags_${suffix})
  separate_arguments(flag_list UNIX_COMMAND "${flags}")
  add_library(${target} SHARED ${lockpool_source})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/atomic/include)
  target_compile_definitions(${target} PRIVATE VEKRA_ATOMIC_BUILDING)
  target_compile_options(${target} PRIVATE ${flag_list})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/lockpool_flags
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/lockpool_flags
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/lockpool_flags)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/atomic/src/vekra_atomic.def)
  else()
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/atomic/src/vekra_atomic.map)
  endif()
  vekra_add_script_test(abi.atomic.${target} check_lockpool.py
    ${VEKRA_EXPORT_FORMAT} ${VEKRA_OBJDUMP} $<TARGET_FILE:${target}>
    --objects "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,${compiled}>")
endforeach()
