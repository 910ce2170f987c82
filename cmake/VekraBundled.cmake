# What a Windows tree bundles from the build machine besides vekra: the GCC
# runtime DLLs carry their licences with them, taken from the Debian copyright
# files of the packages that ship them, and the build manifest names those
# packages' versions and the toolchain's.
#
# Sets VEKRA_LICENSE_FILES_<component> (files for share/licenses/<component>),
# VEKRA_LICENSE_COMPONENTS, VEKRA_LICENSE_PROBLEMS (why a text is missing, if
# one is), and for the manifest VEKRA_MANIFEST_PACKAGES (a line per runtime
# DLL), VEKRA_MANIFEST_COMPILER and VEKRA_MANIFEST_BINUTILS.

# vekra_debian_package(<file> <package-var> <version-var>): the installed
# Debian package that ships <file>, or empty.
function(vekra_debian_package file package_var version_var)
  set(package "")
  set(version "")
  get_filename_component(real "${file}" REALPATH)
  # dpkg records the path as the package has it, which may be a link's.
  foreach(candidate IN LISTS file real)
    execute_process(COMMAND dpkg-query -S "${candidate}"
      OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed AND owner MATCHES "^([^ ,]+): ")
      set(package ${CMAKE_MATCH_1})
      execute_process(COMMAND dpkg-query -W "-f=\${Version}" ${package}
        OUTPUT_VARIABLE version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      break()
    endif()
  endforeach()
  set(${package_var} "${package}" PARENT_SCOPE)
  set(${version_var} "${version}" PARENT_SCOPE)
endfunction()

set(VEKRA_LICENSE_COMPONENTS "")
set(VEKRA_LICENSE_PROBLEMS "")
set(VEKRA_MANIFEST_PACKAGES "")

# vekra_bundle_notice(<component> <dll> <text the copyright must hold>
#                     [<licence the copyright points to>...])
function(vekra_bundle_notice component dll required)
  get_filename_component(name ${dll} NAME)
  vekra_debian_package(${dll} package version)
  if(NOT package)
    list(APPEND VEKRA_LICENSE_PROBLEMS "no Debian package is known to ship ${dll}")
    set(VEKRA_LICENSE_PROBLEMS "${VEKRA_LICENSE_PROBLEMS}" PARENT_SCOPE)
    return()
  endif()
  string(APPEND VEKRA_MANIFEST_PACKAGES "  ${name}: ${package} ${version}\n")
  set(VEKRA_MANIFEST_PACKAGES "${VEKRA_MANIFEST_PACKAGES}" PARENT_SCOPE)
  if(DEFINED VEKRA_LICENSE_FILES_${component})
    return()
  endif()

  # Every Debian package has its copyright file in its own documentation
  # folder (which may link to that of a package it depends on).
  string(REGEX REPLACE ":.*$" "" bare ${package})
  set(copyright /usr/share/doc/${bare}/copyright)
  set(problem "")
  if(NOT EXISTS ${copyright})
    set(problem "${package} (which ships ${name}) has no ${copyright}")
  else()
    file(READ ${copyright} text)
    string(FIND "${text}" "${required}" at)
    if(at LESS 0)
      set(problem "${copyright} lacks '${required}', which ${name} needs shipped with it")
    endif()
  endif()
  set(files ${copyright})
  # A licence that the copyright file only points to (Debian keeps the GPL's
  # text once for all packages) comes too.
  foreach(licence IN LISTS ARGN)
    if(problem)
      break()
    endif()
    if(NOT text MATCHES "`(/[^`']+/common-licenses/${licence})'")
      set(problem "${copyright} names no text of the ${licence} licence")
      break()
    endif()
    set(pointed ${CMAKE_MATCH_1})
    vekra_debian_package(${pointed} pointed_package pointed_version)
    if(pointed_package AND EXISTS ${pointed})
      list(APPEND files ${pointed})
    else()
      set(problem "${copyright} refers to ${pointed}, which no installed package ships")
    endif()
  endforeach()
  if(problem)
    list(APPEND VEKRA_LICENSE_PROBLEMS "${problem}")
    set(VEKRA_LICENSE_PROBLEMS "${VEKRA_LICENSE_PROBLEMS}" PARENT_SCOPE)
    return()
  endif()
  set(VEKRA_LICENSE_FILES_${component} ${files} PARENT_SCOPE)
  list(APPEND VEKRA_LICENSE_COMPONENTS ${component})
  set(VEKRA_LICENSE_COMPONENTS ${VEKRA_LICENSE_COMPONENTS} PARENT_SCOPE)
endfunction()

foreach(dll IN LISTS VEKRA_RUNTIME_DLLS)
  if(dll MATCHES "libwinpthread[^/]*$")
    vekra_bundle_notice(winpthreads ${dll} "winpthreads")
  else()
    vekra_bundle_notice(gcc-libs ${dll} "GCC RUNTIME LIBRARY EXCEPTION" GPL-3)
  endif()
endforeach()

string(REGEX REPLACE "\n$" "" VEKRA_MANIFEST_PACKAGES "${VEKRA_MANIFEST_PACKAGES}")

# vekra_manifest_tool(<var> <tool>): the tool's own version line and the
# Debian package it came from.
function(vekra_manifest_tool var tool)
  execute_process(COMMAND ${tool} --version OUTPUT_VARIABLE description ERROR_QUIET)
  string(REGEX REPLACE "\n.*" "" description "${description}")
  vekra_debian_package(${tool} package version)
  if(package)
    string(APPEND description ", Debian ${package} ${version}")
  endif()
  set(${var} "${description}" PARENT_SCOPE)
endfunction()
vekra_manifest_tool(VEKRA_MANIFEST_COMPILER ${CMAKE_CXX_COMPILER})
vekra_manifest_tool(VEKRA_MANIFEST_BINUTILS ${CMAKE_OBJDUMP})
