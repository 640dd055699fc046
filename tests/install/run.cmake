# Installs the build tree into a fresh prefix, then builds and runs a
# consumer against it twice: through find_package and through pkg-config.
# Arguments: BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX and CXX_FLAGS, the flags the
# library was built with (a sanitizer build's consumer needs them too).

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component library)
foreach(expected include/selvane/selvane.hpp include/selvane/engine/engine_functions.def
                 lib/cmake/Selvane/SelvaneConfig.cmake lib/cmake/Selvane/SelvaneConfigVersion.cmake
                 lib/pkgconfig/selvane.pc)
  if(NOT EXISTS "${prefix}/${expected}")
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

# find_package
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/consumer" -B "${WORK_DIR}/cmake-build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/cmake-build")
run("${WORK_DIR}/cmake-build/consumer")
if(NOT last_output MATCHES "\\{1,2,3,4,5,6 dev 2,0,7,0,0\\}")
  message(FATAL_ERROR "the consumer printed: ${last_output}")
endif()

# pkg-config
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run(${PKG_CONFIG} --cflags --libs --static selvane)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX} -std=c++20 ${build_flags} "${SOURCE_DIR}/tests/install/consumer/main.cpp" ${flags} -o "${WORK_DIR}/pc-consumer")
run("${WORK_DIR}/pc-consumer")
