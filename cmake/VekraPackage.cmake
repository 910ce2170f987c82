# Release archives for Windows: `cmake --build <build> --target package`
# writes vekra-<version>-win32.zip (or -win64.zip) into the build folder. An
# archive holds the install tree and nothing else: bin/ (our DLLs and the GCC
# runtime DLLs they import), include/, lib/, LICENSE and a README for it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VEKRA_ARCHIVE_BITS 64)
else()
  set(VEKRA_ARCHIVE_BITS 32)
endif()
set(VEKRA_ARCHIVE_TARGET "${VEKRA_ARCHIVE_BITS}-bit x86 Windows")
set(VEKRA_ARCHIVE_PRESET mingw${VEKRA_ARCHIVE_BITS})
set(VEKRA_ARCHIVE_NAME vekra-${PROJECT_VERSION}-win${VEKRA_ARCHIVE_BITS})

set(runtime_names "")
foreach(dll ${VEKRA_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  list(APPEND runtime_names ${name})
endforeach()
string(JOIN ", " VEKRA_ARCHIVE_RUNTIME ${runtime_names})
configure_file(${CMAKE_CURRENT_LIST_DIR}/archive-README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vekra)
set(CPACK_PACKAGE_VENDOR "the vekra authors")
set(CPACK_PACKAGE_FILE_NAME ${VEKRA_ARCHIVE_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Only what the install rules name, in one top folder named like the archive.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
