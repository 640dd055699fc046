# SPDX-License-Identifier: MIT
# Builds and runs a consumer against an installed library twice: through
# find_package and through pkg-config, and checks the version both report.
# Arguments: SOURCE_DIR, WORK_DIR, CXX and CXX_FLAGS, the flags the library
# was built with (a sanitizer build's consumer needs them too), VERSION,
# LIBDIR, the libraries' folder under the prefix (lib/x86_64-linux-gnu in a
# Debian layout), and either BUILD_DIR, a build tree to install into a fresh
# prefix first, or PREFIX, a tree where the library stands already (an
# unpacked package).
#
# Also checks the installed headers: exactly the public ones and what they
# include, each of which compiles on its own in a consumer; none of the
# library's internal headers or test hooks.

file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT PREFIX)
  set(prefix "${WORK_DIR}/prefix")
else()
  set(prefix "${PREFIX}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../support/run_command.cmake")

if(NOT PREFIX)
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component library)
endif()
if(NOT LIBDIR)
  set(LIBDIR lib)
endif()
foreach(expected include/selvane/selvane.hpp include/selvane/boundary/engine_functions.def
                 include/selvane/sim/sim.hpp include/selvane/sim/satellite_plans.hpp
                 ${LIBDIR}/libselvane.a ${LIBDIR}/libselvane_sim.a
                 ${LIBDIR}/cmake/Selvane/SelvaneConfig.cmake ${LIBDIR}/cmake/Selvane/SelvaneConfigVersion.cmake
                 ${LIBDIR}/pkgconfig/selvane.pc)
  if(NOT EXISTS "${prefix}/${expected}")
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

# The installed headers are those the public entry points reach, no more.
file(GLOB_RECURSE installed RELATIVE "${prefix}/include" "${prefix}/include/*")
list(SORT installed)
foreach(header IN LISTS installed)
  if(header MATCHES "(_internals?\\.hpp|/test_hooks\\.hpp)$|/detail/")
    message(FATAL_ERROR "an internal header is installed: ${header}")
  endif()
endforeach()
set(entry_points selvane/selvane.hpp selvane/sim/sim.hpp selvane/sim/satellite_plans.hpp)
file(MAKE_DIRECTORY "${WORK_DIR}")
list(TRANSFORM entry_points PREPEND "#include <" OUTPUT_VARIABLE lines)
list(TRANSFORM lines APPEND ">\n")
string(JOIN "" lines ${lines})
file(WRITE "${WORK_DIR}/entry_points.cpp" "${lines}")
separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX} -std=c++20 ${build_flags} "-I${prefix}/include" -MM -MT x "${WORK_DIR}/entry_points.cpp")
string(REGEX REPLACE "[ \t\r\n\\\\]+" ";" tokens "${last_output}")
set(reached "")
string(LENGTH "${prefix}/include/" skip)
foreach(token IN LISTS tokens)
  string(FIND "${token}" "${prefix}/include/" at)
  if(at EQUAL 0)
    string(SUBSTRING "${token}" ${skip} -1 header)
    list(APPEND reached "${header}")
  endif()
endforeach()
list(REMOVE_DUPLICATES reached)
list(SORT reached)
if(NOT reached STREQUAL installed)
  set(extra ${installed})
  list(REMOVE_ITEM extra ${reached})
  set(missing ${reached})
  list(REMOVE_ITEM missing ${installed})
  message(FATAL_ERROR "installed headers that no public header reaches: ${extra}\n"
                      "headers reached but not installed: ${missing}")
endif()

# Every installed header compiles on its own, first in its file.
set(sources "")
foreach(header IN LISTS installed)
  if(header MATCHES "\\.hpp$")
    string(MAKE_C_IDENTIFIER "${header}" name)
    file(WRITE "${WORK_DIR}/headers/${name}.cpp" "#include <${header}>\n")
    list(APPEND sources "${name}.cpp")
  endif()
endforeach()
# A consumer sees our headers under selvane/ only.
file(WRITE "${WORK_DIR}/headers/only_selvane_folder.cpp"
     "#if __has_include(<core/text.hpp>) || __has_include(<sim/sim.hpp>) || __has_include(<world.hpp>)\n"
     "#error a folder inside include/selvane is on the include path of a consumer\n#endif\n")
list(APPEND sources only_selvane_folder.cpp)
list(JOIN sources " " sources)
file(WRITE "${WORK_DIR}/headers/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(selvane_headers LANGUAGES CXX)
find_package(Selvane REQUIRED)
add_library(headers OBJECT ${sources})
target_link_libraries(headers PRIVATE Selvane::selvane Selvane::sim)
target_compile_options(headers PRIVATE -Wall -Wextra -Wpedantic -Werror)
")
run(${CMAKE_COMMAND} -S "${WORK_DIR}/headers" -B "${WORK_DIR}/headers-build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/headers-build")

# find_package
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/consumer" -B "${WORK_DIR}/cmake-build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DSELVANE_EXPECTED_VERSION=${VERSION}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/cmake-build")
run("${WORK_DIR}/cmake-build/consumer")
if(NOT last_output STREQUAL "{1,2,3,4,5,6 dev 2,0,7,0,0}\nselvane ${VERSION}\n")
  message(FATAL_ERROR "the consumer printed: ${last_output}")
endif()

# pkg-config
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
run(${PKG_CONFIG} --modversion selvane)
if(NOT last_output STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "pkg-config --modversion selvane: ${last_output}")
endif()
run(${PKG_CONFIG} --cflags --libs --static selvane)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++20 ${build_flags} "${SOURCE_DIR}/tests/install/consumer/main.cpp" ${flags} -o "${WORK_DIR}/pc-consumer")
run("${WORK_DIR}/pc-consumer")
if(NOT last_output STREQUAL "{1,2,3,4,5,6 dev 2,0,7,0,0}\nselvane ${VERSION}\n")
  message(FATAL_ERROR "the consumer built with pkg-config printed: ${last_output}")
endif()
