# SPDX-License-Identifier: MIT
# Builds and runs a consumer against an installed library twice: through
# find_package and through pkg-config, and checks the version both report.
# Arguments: SOURCE_DIR, WORK_DIR, CXX and CXX_FLAGS, the flags the library
# was built with (a sanitizer build's consumer needs them too), VERSION, and
# either BUILD_DIR, a build tree to install into a fresh prefix first, or
# PREFIX, a tree where the library stands already (an unpacked package).

file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT PREFIX)
  set(prefix "${WORK_DIR}/prefix")
else()
  set(prefix "${PREFIX}")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

if(NOT PREFIX)
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component library)
endif()
foreach(expected include/selvane/selvane.hpp include/selvane/engine/engine_functions.def
                 include/selvane/sim/sim.hpp lib/libselvane.a lib/libselvane_sim.a
                 lib/cmake/Selvane/SelvaneConfig.cmake lib/cmake/Selvane/SelvaneConfigVersion.cmake
                 lib/pkgconfig/selvane.pc)
  if(NOT EXISTS "${prefix}/${expected}")
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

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
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run(${PKG_CONFIG} --modversion selvane)
if(NOT last_output STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "pkg-config --modversion selvane: ${last_output}")
endif()
run(${PKG_CONFIG} --cflags --libs --static selvane)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX} -std=c++20 ${build_flags} "${SOURCE_DIR}/tests/install/consumer/main.cpp" ${flags} -o "${WORK_DIR}/pc-consumer")
run("${WORK_DIR}/pc-consumer")
if(NOT last_output STREQUAL "{1,2,3,4,5,6 dev 2,0,7,0,0}\nselvane ${VERSION}\n")
  message(FATAL_ERROR "the consumer built with pkg-config printed: ${last_output}")
endif()
