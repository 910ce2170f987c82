# Helpers for the programs that compile vekra's headers the way callers do:
# in every language standard vekra supports, with warnings as errors.
#
# vekra_every_header_source(<output> [BEFORE <header>] [AFTER <header>] [NO_MAIN] <header>...)
#   writes <output>, a program that includes each header and does nothing.
#   BEFORE and AFTER name a system header to include first or last; NO_MAIN
#   leaves out main, for a second source of the same program.
# vekra_every_header_program(<name> <folder> HEADERS <header>... LIBRARIES <library>...)
#   writes the every-header program into <folder> and builds it once per
#   standard as <name>_cxx11 ... <name>_cxx20. For a Windows target it has two
#   sources, one with <windows.h> before our headers and one with it after
#   them: ours declare the few Windows functions they call as <windows.h>
#   does, and a caller's include order must not matter.
# vekra_program_per_standard(<name> <source> <library>...)
#   builds <source> (a list of sources, quoted) once per standard as
#   <name>_cxx11 ... <name>_cxx20.

set(VEKRA_STANDARDS 11 14 17 20)

function(vekra_every_header_source output)
  cmake_parse_arguments(ARG "NO_MAIN" "BEFORE;AFTER" "" ${ARGN})
  set(includes "")
  if(ARG_BEFORE)
    string(APPEND includes "#include <${ARG_BEFORE}>\n")
  endif()
  foreach(header ${ARG_UNPARSED_ARGUMENTS})
    string(APPEND includes "#include \"${header}\"\n")
  endforeach()
  if(ARG_AFTER)
    string(APPEND includes "#include <${ARG_AFTER}>\n")
  endif()
  set(main "int main() { return 0; }\n")
  if(ARG_NO_MAIN)
    set(main "")
  endif()
  file(GENERATE OUTPUT ${output}
    CONTENT "// Generated: every public header of vekra.\n${includes}${main}")
endfunction()

function(vekra_every_header_program name folder)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBRARIES" ${ARGN})
  set(sources ${folder}/${name}.cpp)
  if(WIN32)
    vekra_every_header_source(${folder}/${name}.cpp AFTER windows.h ${ARG_HEADERS})
    vekra_every_header_source(${folder}/${name}_windows_first.cpp BEFORE windows.h NO_MAIN
      ${ARG_HEADERS})
    list(APPEND sources ${folder}/${name}_windows_first.cpp)
  else()
    vekra_every_header_source(${folder}/${name}.cpp ${ARG_HEADERS})
  endif()
  vekra_program_per_standard(${name} "${sources}" ${ARG_LIBRARIES})
endfunction()

function(vekra_program_per_standard name source)
  foreach(standard ${VEKRA_STANDARDS})
    set(target ${name}_cxx${standard})
    add_executable(${target} ${source})
    set_target_properties(${target} PROPERTIES
      CXX_STANDARD ${standard} CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
      # Our headers' warnings count, also when they come from an installed
      # package: they are not system headers to the caller.
      NO_SYSTEM_FROM_IMPORTED ON)
    target_link_libraries(${target} PRIVATE ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic -Werror)
  endforeach()
endfunction()
