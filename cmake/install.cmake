# SPDX-License-Identifier: MIT
# Installation: headers under include/selvane, the static library, a CMake
# package (find_package(Selvane) gives Selvane::selvane, and on posix
# Selvane::sim, the simulated engine) and selvane.pc for pkg-config; the tool
# and its man page as the component "tools"; on Windows the SDK's example and
# README as "examples".

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS selvane EXPORT SelvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/selvane/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/selvane
        COMPONENT library FILES_MATCHING PATTERN "*.hpp" PATTERN "*.def")
if(NOT WIN32)
  # The simulated engine, bound in-process: a player's interface can be built
  # and tried on posix with no engine binary (Windows has SelvaneEngine.dll).
  install(TARGETS selvane_sim EXPORT SelvaneTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
  install(FILES ${PROJECT_SOURCE_DIR}/sim/sim.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/selvane/sim
          COMPONENT library)
endif()
install(EXPORT SelvaneTargets NAMESPACE Selvane:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Selvane
        COMPONENT library)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SelvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/SelvaneConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Selvane
                              PATH_VARS CMAKE_INSTALL_BINDIR)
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

if(WIN32)
  # The SDK's own instructions, at the top of the installed tree.
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win32-sdk-README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT examples)
endif()
