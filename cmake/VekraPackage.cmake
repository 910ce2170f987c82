# Release archives for Windows: `cmake --build <build> --target package`
# writes vekra-<version>-win32.zip (or -win64.zip) into the build folder, with
# vekra-<version>-win32-debug.zip and the checksums of both,
# vekra-<version>-win32.sha256, beside it. An archive holds the install tree
# and nothing else: bin/ (our DLLs, vekra-err.exe and the GCC
# runtime DLLs they import, all stripped), include/, lib/, share/licenses/,
# LICENSE, a README for it and the build manifest BUILDINFO.txt. The debug
# archive holds our modules' debug info, bin/<module>.debug, to unpack on top
# of it.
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
# The commit and its date are filled in when the archive is made.
configure_file(${CMAKE_CURRENT_LIST_DIR}/archive-BUILDINFO.txt.in ${PROJECT_BINARY_DIR}/BUILDINFO.txt.in @ONLY)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "vekra: the release archives need the toolchain's objcopy")
endif()
set(VEKRA_ARCHIVE_OWN_TARGETS "")
foreach(component ${VEKRA_COMPONENTS})
  list(APPEND VEKRA_ARCHIVE_OWN_TARGETS vekra_${component})
endforeach()
if(TARGET vekra-err)
  list(APPEND VEKRA_ARCHIVE_OWN_TARGETS vekra-err)
endif()
set(VEKRA_ARCHIVE_OWN_MODULES "")
foreach(target ${VEKRA_ARCHIVE_OWN_TARGETS})
  list(APPEND VEKRA_ARCHIVE_OWN_MODULES $<TARGET_FILE_NAME:${target}>)
endforeach()
# The packing command without its output folder (tests pack elsewhere).
set(VEKRA_PACK_COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/pack_release.py
  --cmake ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR}
  --name ${VEKRA_ARCHIVE_NAME} --objcopy ${CMAKE_OBJCOPY}
  --manifest ${PROJECT_BINARY_DIR}/BUILDINFO.txt.in --own ${VEKRA_ARCHIVE_OWN_MODULES})
# CPack's configuration, left in a build folder from before, reserves the name.
file(REMOVE ${PROJECT_BINARY_DIR}/CPackConfig.cmake ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)
add_custom_target(package
  COMMAND ${VEKRA_PACK_COMMAND} --output ${PROJECT_BINARY_DIR}
  COMMENT "Packing ${VEKRA_ARCHIVE_NAME}.zip and ${VEKRA_ARCHIVE_NAME}-debug.zip"
  VERBATIM USES_TERMINAL)
add_dependencies(package ${VEKRA_ARCHIVE_OWN_TARGETS})
