# Installation: the two libraries, their public headers, the two programs, a CMake package
# (find_package(hwprops) -> hwprops::hwprops, hwprops::hwprops_legacy) and pkg-config files.
#   cmake --install <build> --prefix <prefix>
# recordio is installed as a library only where the installed libraries need it (the legacy
# layer's console reports); its headers stay in the tree.
include(CMakePackageConfigHelpers)

install(TARGETS hwprops hwprops_legacy recordio hwprops_headers EXPORT hwpropsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS hwtables hwcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hwprops/include/hwprops
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/hwprops/include/hwprops/export.h
              ${PROJECT_BINARY_DIR}/hwprops/include/hwprops/legacy_export.h
              ${PROJECT_BINARY_DIR}/hwprops/include/hwprops/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hwprops)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The headers' directory for users of the installed package.
target_include_directories(hwprops_headers INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(EXPORT hwpropsTargets NAMESPACE hwprops::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/hwprops)
set(HWPROPS_CONFIG_IN ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfig.cmake.in)
file(WRITE ${HWPROPS_CONFIG_IN} [=[
@PACKAGE_INIT@
# The package's licence, and the version of its two programs hwtables and hwcalc (which take no
# arguments, so they cannot print it): the project's version.
set(hwprops_LICENSE "MIT")
set(hwprops_PROGRAMS_VERSION "@PROJECT_VERSION@")
include("${CMAKE_CURRENT_LIST_DIR}/hwpropsTargets.cmake")
# The Fortran module (component Fortran): its source for any compiler, and where the install's
# own compiler built it, hwprops::hwprops_fortran with that compiler's .mod file.
set(hwprops_FORTRAN_SOURCE "@PACKAGE_HW_FORTRAN_SOURCE_DIR@/hwprops.f90")
set(hwprops_FORTRAN_COMPILER "@HW_FORTRAN_COMPILER@")
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/hwpropsFortranTargets.cmake")
  include("${CMAKE_CURRENT_LIST_DIR}/hwpropsFortranTargets.cmake")
  set(hwprops_Fortran_FOUND TRUE)
else()
  set(hwprops_Fortran_FOUND FALSE)
endif()
check_required_components(hwprops)
]=])
set(HW_FORTRAN_SOURCE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/hwprops/fortran)
if(TARGET hwprops_fortran)
  set(HW_FORTRAN_COMPILER "${CMAKE_Fortran_COMPILER_ID} ${CMAKE_Fortran_COMPILER_VERSION}")
else()
  # No Fortran compiler at the build: the module's source is still installed.
  set(HW_FORTRAN_COMPILER "")
  install(FILES ${PROJECT_SOURCE_DIR}/fortran/hwprops.f90 DESTINATION ${HW_FORTRAN_SOURCE_DIR})
endif()
configure_package_config_file(${HWPROPS_CONFIG_IN}
  ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/hwprops
  PATH_VARS HW_FORTRAN_SOURCE_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/hwprops)

# pkg-config: hwprops (the core) and hwprops_legacy (the routines, which need the core and, when
# static, the record I/O library). An absolute CMAKE_INSTALL_LIBDIR or INCLUDEDIR is kept as it
# is; a relative one is joined to the prefix.
# The prefix is found from the .pc file's own place, so an installed tree may be moved.
file(RELATIVE_PATH HWPROPS_PC_UP "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
cmake_path(APPEND HWPROPS_PC_PREFIX "\${pcfiledir}" "${HWPROPS_PC_UP}")
cmake_path(APPEND HWPROPS_PC_LIBDIR "\${prefix}" "${CMAKE_INSTALL_LIBDIR}")
cmake_path(APPEND HWPROPS_PC_INCLUDEDIR "\${prefix}" "${CMAKE_INSTALL_INCLUDEDIR}")
# The libraries' own dependencies: a shared library names them itself (its NEEDED entries), so a
# shared install lists none. A static install has no shared library at all, so what an archive
# needs is part of the one line every user links with: in Libs, not Libs.private, so that the
# plain `pkg-config --libs` works for a C program (the C++ run-time and libm) and for the legacy
# routines (the record I/O archive their console reports use) without --static, and --static
# gives the same. The legacy library requires the core publicly, as its CMake target does.
if(BUILD_SHARED_LIBS)
  set(HWPROPS_PC_CFLAGS "")
  set(HWPROPS_PC_CORE_DEPENDENCIES "")
  set(HWPROPS_PC_LEGACY_DEPENDENCIES "")
else()
  set(HWPROPS_PC_CFLAGS " -DHWPROPS_STATIC_DEFINE -DHWPROPS_LEGACY_STATIC_DEFINE")
  set(HWPROPS_PC_CORE_DEPENDENCIES " -lstdc++ -lm")
  set(HWPROPS_PC_LEGACY_DEPENDENCIES " -lrecordio")
endif()
cmake_path(APPEND HWPROPS_PC_FORTRAN_SOURCE "\${prefix}" "${HW_FORTRAN_SOURCE_DIR}" "hwprops.f90")
set(HWPROPS_PC_FILES hwprops hwprops_legacy)
if(TARGET hwprops_fortran)
  # The Fortran module as the install's compiler built it: its .mod directory and library.
  cmake_path(APPEND HWPROPS_PC_FORTRAN_MODULES "\${prefix}" "${HW_FORTRAN_MODULE_DIR}")
  list(APPEND HWPROPS_PC_FILES hwprops_fortran)
endif()
foreach(pc ${HWPROPS_PC_FILES})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
