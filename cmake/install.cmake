# SPDX-License-Identifier: MIT
# Installation, laid out as Debian lays a library out (GNUInstallDirs: the
# libraries in the multiarch folder, lib/x86_64-linux-gnu, when the prefix
# is /usr): the public headers under include/selvane, the static libraries,
# a CMake package (find_package(Selvane) gives Selvane::selvane and, where
# the simulated engine was built for posix, Selvane::sim) and selvane.pc for
# pkg-config as the component "library"; the tool and its man page as
# "tools"; on Windows the SDK's example and README as "examples".

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS selvane EXPORT SelvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
if(SELVANE_SIM AND NOT WIN32)
  # The simulated engine, bound in-process: a player's interface can be built
  # and tried on posix with no engine binary (Windows has SelvaneEngine.dll).
  # Its headers go beside the library's, as <selvane/sim/...>.
  install(TARGETS selvane_sim EXPORT SelvaneTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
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

if(SELVANE_TOOLS)
  install(TARGETS selvane_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()

if(WIN32)
  # The SDK's own instructions, at the top of the installed tree.
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win32-sdk-README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT examples)
endif()

# The address the packages and their changelog give for the project; a
# packager of their own sets theirs.
set(SELVANE_PACKAGE_CONTACT "selvane developers <developers@selvane-project.org>" CACHE STRING
    "Maintainer of the packages, as 'Name <address>'")
if(NOT WIN32)
  # Each Debian package carries in /usr/share/doc/<package> its copyright
  # file (machine-readable, the MIT licence) and its changelog, whose newest
  # entry is this version's.
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^selvane \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog.in has no entry for ${PROJECT_VERSION} at its top: ${newest}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of the Debian changelog failed")
  endif()
  set(packages "library|libselvane-dev")
  if(SELVANE_TOOLS)
    list(APPEND packages "tools|selvane")
  endif()
  foreach(component_package IN LISTS packages)
    string(REPLACE "|" ";" parts "${component_package}")
    list(GET parts 0 component)
    list(GET parts 1 package)
    install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
endif()
