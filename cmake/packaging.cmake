# SPDX-License-Identifier: MIT
# Packages made by CPack from what the install rules put in place:
#   posix: two Debian packages, laid out as Debian lays a library out:
#          libselvane-dev_<version>_<arch>.deb (the static libraries with the
#          simulated engine, the public headers, the CMake package and the
#          pkg-config file) and selvane_<version>_<arch>.deb (the tool and
#          its man page), each with its copyright file and changelog; and
#          selvane-<version>-linux-<arch>.tar.gz, all of it in one tree;
#   win32: selvane-<version>-win32-sdk.zip for the player's developers (the
#          library for mingw, the simulated engine as SelvaneEngine.dll, the
#          tool, the example player and its sources, README.txt).
# ./dev package makes them under build/packages, from a tree configured with
# the prefix /usr (so the libraries go to the multiarch folder) and Debian's
# hardening flags (SELVANE_HARDENING).

set(CPACK_PACKAGE_NAME selvane)
set(CPACK_PACKAGE_VENDOR "selvane")
set(CPACK_PACKAGE_CONTACT "${SELVANE_PACKAGE_CONTACT}")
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
  # The archive holds every component in one tree; Debian gets one package
  # per component.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL library tools)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Each package's synopsis is the first line of its own description, not
  # the project's one for both (CPack puts a summary set here before it).
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SELVANE_PACKAGE_CONTACT}")

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libselvane-dev)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "static library between a TV player's interface and SelvaneEngine
The static library libselvane.a, with its headers, CMake package and
pkg-config file, for players that drive the SelvaneEngine TV and radio
engine; and the simulated engine libselvane_sim.a, to develop and test a
player with no engine binary and no tuner.")

  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME selvane)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_TOOLS_DESCRIPTION
      "tool for a TV player's channel files and the SelvaneEngine
The selvane tool inspects, checks and converts the channel files of a
player built on the selvane library (to and from M3U, ZAP, dvbv5, VDR and
JSON), writes its programme guide as XMLTV, dumps and replays traces of
the engine boundary, and runs the library's tour against its simulated
engine.")
  # The tool's run-time libraries, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
