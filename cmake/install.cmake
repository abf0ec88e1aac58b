# Installation of the property library and its package configuration, so that another CMake
# project finds it with find_package(hwprops) and links hwprops::hwprops.
#   cmake --install <build> --prefix <prefix>
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The same name for a project that adds this tree with add_subdirectory.
if(NOT TARGET hwprops::hwprops)
  add_library(hwprops::hwprops ALIAS hwprops)
endif()

install(TARGETS hwprops recordio hw_flags EXPORT hwpropsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../hwprops/include/hwprops
                  ${CMAKE_CURRENT_LIST_DIR}/../recordio/include/recordio
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT hwpropsTargets NAMESPACE hwprops::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/hwprops)

set(HWPROPS_CONFIG_IN ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfig.cmake.in)
file(WRITE ${HWPROPS_CONFIG_IN} [=[
@PACKAGE_INIT@
include("${CMAKE_CURRENT_LIST_DIR}/hwpropsTargets.cmake")
check_required_components(hwprops)
]=])
configure_package_config_file(${HWPROPS_CONFIG_IN}
  ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/hwprops)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/hwpropsConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/hwprops)
