# SPDX-License-Identifier: MIT
# Packages made by CPack from what the install rules put in place:
#   posix: selvane_<version>_<arch>.deb and selvane-<version>-linux-<arch>.tar.gz
#          (library, headers, CMake package, pkg-config file, the tool and its
#          man page);
#   win32: selvane-<version>-win32-sdk.zip for the player's developers (the
#          above for mingw, the simulated engine as SelvaneEngine.dll, the
#          example player and its sources, README.txt).
# ./dev package makes them under build/packages.

set(CPACK_PACKAGE_NAME selvane)
set(CPACK_PACKAGE_VENDOR "selvane")
set(CPACK_PACKAGE_CONTACT "selvane developers <selvane@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# Executables only: install(TARGETS) never strips a static library.
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "selvane-${PROJECT_VERSION}-win32-sdk")
else()
  set(CPACK_GENERATOR DEB TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
  set(CPACK_PACKAGE_FILE_NAME "selvane-${PROJECT_VERSION}-linux-${processor}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_PACKAGE_DESCRIPTION
      "The static library libselvane.a, with its headers, CMake package and\n\
pkg-config file, for players that drive the SelvaneEngine TV and radio\n\
engine; the simulated engine libselvane_sim.a, to develop a player with no\n\
engine binary; and the selvane tool, which inspects, checks and converts\n\
the player's channel files and runs the library against the simulated\n\
engine.")
  # The tool's run-time libraries, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
