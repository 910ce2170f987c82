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

# The pkg-config files find the tree from where they lie, so a tree unpacked
# or staged anywhere (DESTDIR, `cmake --install --prefix`) works as it is: the
# prefix is as many folders up from libdir/pkgconfig as that is deep. An
# absolute libdir or includedir cannot move, and is written as it is.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VEKRA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  vekra_relative_path(VEKRA_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  set(VEKRA_PC_PREFIX "\${pcfiledir}/${VEKRA_PC_PREFIX}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VEKRA_PC_${kind} ${CMAKE_INSTALL_${kind}})
  else()
    set(VEKRA_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()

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
  # vekra_names's header includes vekra_system's, and its library links it.
  set(VEKRA_PC_REQUIRES "")
  if(component STREQUAL "names")
    set(VEKRA_PC_REQUIRES "Requires: vekra_system = ${PROJECT_VERSION}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vekra.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/vekra_${component}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/vekra_${component}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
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
# the licence sits at its top; elsewhere it goes with the documentation.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/vekra)
  include(VekraPackage)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
