# Installation: headers under include/selvane, the static library, a CMake
# package (find_package(Selvane) gives Selvane::selvane) and selvane.pc for
# pkg-config; the tool as the component "tools".

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS selvane EXPORT SelvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/selvane/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/selvane
        COMPONENT library FILES_MATCHING PATTERN "*.hpp" PATTERN "*.def")
install(EXPORT SelvaneTargets NAMESPACE Selvane:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Selvane
        COMPONENT library)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SelvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/SelvaneConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Selvane)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/SelvaneConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SelvaneConfig.cmake ${PROJECT_BINARY_DIR}/SelvaneConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Selvane COMPONENT library)

if(WIN32)
  set(SELVANE_PC_DEFINES "-DUNICODE -D_UNICODE")
  set(SELVANE_PC_LIBS_PRIVATE "-luser32 -lgdi32 -ladvapi32")
else()
  set(SELVANE_PC_DEFINES "")
  set(SELVANE_PC_LIBS_PRIVATE "-pthread")
endif()
# The prefix as seen from the .pc file's own folder.
file(RELATIVE_PATH SELVANE_PC_PREFIX_FROM_PCFILEDIR "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" SELVANE_PC_PREFIX_FROM_PCFILEDIR "${SELVANE_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/selvane.pc.in ${PROJECT_BINARY_DIR}/selvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/selvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

install(TARGETS selvane_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
