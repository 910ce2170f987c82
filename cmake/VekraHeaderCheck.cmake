# Helpers for the programs that compile vekra's headers the way callers do:
# in every language standard vekra supports, with warnings as errors.
#
# vekra_every_header_source(<output> <header>...)
#   writes <output>, a program that includes each header and does nothing.
# vekra_program_per_standard(<name> <source> <library>...)
#   builds <source> once per standard as <name>_cxx11 ... <name>_cxx20.

set(VEKRA_STANDARDS 11 14 17 20)

function(vekra_every_header_source output)
  set(includes "")
  foreach(header ${ARGN})
    string(APPEND includes "#include \"${header}\"\n")
  endforeach()
  file(GENERATE OUTPUT ${output}
    CONTENT "// Generated: every public header of vekra.\n${includes}int main() { return 0; }\n")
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
