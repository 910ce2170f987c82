# Install rules: headers, libraries, a CMake package with a version file,
# pkg-config files, the licence, and on Windows the GCC runtime DLLs that our
# DLLs import, so that the installed bin/ runs as it is, with their licences
# in share/licenses/<component>/.
include(CMakePackageConfigHelpers)

if(VEKRA_RUNTIME_DLLS)
  include(VekraBundled)
  # Never a tree with a DLL whose licence is missing: this rule runs first.
  if(VEKRA_LICENSE_PROBLEMS)
    list(JOIN VEKRA_LICENSE_PROBLEMS "\n  " problems)
    install(CODE "message(FATAL_ERROR \"vekra: the licence of a bundled runtime DLL is missing, \"
      \"so nothing is installed:\\n  ${problems}\")")
  endif()
endif()

set(VEKRA_COMPONENTS "")
foreach(component system atomic names)
  if(TARGET vekra_${component})
    list(APPEND VEKRA_COMPONENTS ${component})
  endif()
endforeach()

set(VEKRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vekra)

# The pkg-config files name the prefix they are installed for, as the
# system's own do: pkg-config then sees /usr/lib/<arch> for the system folder
# it is and leaves -L out. They are written when installing, so that
# `cmake --install --prefix` names its prefix; a tree staged with DESTDIR
# says where it will lie (pkg-config's PKG_CONFIG_SYSROOT_DIR finds it where
# it lies now). A relocatable file instead finds the tree from where it lies:
# the prefix is as many folders up from libdir/pkgconfig as that is deep.
# The Windows trees are (the release archives are unpacked anywhere).
option(VEKRA_RELOCATABLE_PKGCONFIG
  "Write pkg-config files that find the tree from where they lie, not from the install prefix" ${WIN32})
if(VEKRA_RELOCATABLE_PKGCONFIG AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  vekra_relative_path(VEKRA_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  set(VEKRA_PC_PREFIX "\${pcfiledir}/${VEKRA_PC_PREFIX}")
else()
  # Filled in at install time.
  set(VEKRA_PC_PREFIX "@VEKRA_INSTALL_PREFIX@")
endif()
# An absolute libdir or includedir is written as it is.
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VEKRA_PC_${kind} ${CMAKE_INSTALL_${kind}})
  else()
    set(VEKRA_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VEKRA_PC_DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
else()
  set(VEKRA_PC_DESTINATION "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()
set(VEKRA_PC_DESCRIPTION_system
  "vekra_system: error codes, conditions and categories, result<T> and Unicode texts")
set(VEKRA_PC_DESCRIPTION_atomic
  "vekra_atomic: a lock pool, memory fences and lock-based atomics for any type")
set(VEKRA_PC_DESCRIPTION_names
  "vekra_names: the symbolic names of Windows, HRESULT, NTSTATUS, bugcheck and errno codes")

foreach(component ${VEKRA_COMPONENTS})
  install(TARGETS vekra_${component} EXPORT vekra_${component}_targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${component}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT vekra_${component}_targets NAMESPACE vekra::
    FILE vekra_${component}-targets.cmake DESTINATION ${VEKRA_CMAKE_DIR})

  set(VEKRA_PC_NAME vekra_${component})
  set(VEKRA_PC_DESCRIPTION "${VEKRA_PC_DESCRIPTION_${component}}")
  # vekra_names's header includes vekra_system's, and its library links it.
  set(VEKRA_PC_REQUIRES "")
  if(component STREQUAL "names")
    set(VEKRA_PC_REQUIRES "Requires: vekra_system = ${PROJECT_VERSION}")
  endif()
  set(template ${PROJECT_BINARY_DIR}/pkgconfig/vekra_${component}.pc.in)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vekra.pc.in ${template} @ONLY)
  # One folder per prefix, so that installs of one build into two prefixes
  # at once do not write the same file.
  install(CODE "
    string(REPLACE \" \" \"\\\\ \" VEKRA_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    string(MD5 vekra_pc_folder \"\${CMAKE_INSTALL_PREFIX}\")
    set(vekra_pc_folder \"${PROJECT_BINARY_DIR}/pkgconfig/\${vekra_pc_folder}\")
    configure_file(\"${template}\" \"\${vekra_pc_folder}/vekra_${component}.pc\" @ONLY)
    file(INSTALL DESTINATION \"${VEKRA_PC_DESTINATION}\"
      TYPE FILE FILES \"\${vekra_pc_folder}/vekra_${component}.pc\")")
endforeach()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vekraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vekraConfig.cmake INSTALL_DESTINATION ${VEKRA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vekraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY ${VEKRA_VERSION_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/vekraConfig.cmake ${PROJECT_BINARY_DIR}/vekraConfigVersion.cmake
  DESTINATION ${VEKRA_CMAKE_DIR})
# DWARF-2 unwinding (i686) is where a statically linked GCC runtime breaks.
if(VEKRA_LIBGCC_DLL MATCHES "_dw2-")
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/vekraStaticRuntime.cmake DESTINATION ${VEKRA_CMAKE_DIR})
endif()

if(VEKRA_RUNTIME_DLLS)
  install(FILES ${VEKRA_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(component IN LISTS VEKRA_LICENSE_COMPONENTS)
    install(FILES ${VEKRA_LICENSE_FILES_${component}}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${component})
  endforeach()
endif()

# A Windows tree is self-contained (it is what the release archive holds), so
# the licence sits at its top. Elsewhere a distribution places it in its own
# way (Debian's copyright file, say), so it is installed only into the folder
# VEKRA_LICENSE_DIR names (share/doc/vekra, say).
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/vekra)
  include(VekraPackage)
else()
  set(VEKRA_LICENSE_DIR "" CACHE STRING
    "Folder (under the prefix) to install LICENSE into; empty: not installed")
  if(VEKRA_LICENSE_DIR)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${VEKRA_LICENSE_DIR})
  endif()
endif()
