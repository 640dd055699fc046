# SPDX-License-Identifier: MIT
# selvane_add_engine_dll(TARGET <target> OUTPUT_NAME <name> SOURCES <source>...
#                        [OMIT <function>...] [EXTRA_EXPORTS <symbol>...])
#
# Builds <name>.dll exporting the engine functions of the sources under the
# engine's decorated names (_Name@N), as a client's GetProcAddress expects
# them. OMIT leaves engine functions out of the exports, for engines that
# lack them; EXTRA_EXPORTS adds plain cdecl symbols of the DLL's own.
#
# The export list is generated from engine_functions.def by a small tool
# built with the build machine's C++ compiler, since the cross compiler's
# programs do not run here. The runtime is linked statically, so the DLL
# needs no MinGW DLLs beside it. The caller adds include directories,
# libraries and output folders to <target> as for any library.
#
# The aliases are GNU ld's .def syntax, so this is for MinGW builds only.

include_guard(GLOBAL)

get_filename_component(_selvane_engine_dll_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(SELVANE_HOST_CXX "" CACHE FILEPATH
    "C++ compiler of the build machine, for build tools that run during the build")

# Defines the target selvane_engine_exports once per build tree and answers
# the path of the tool it builds.
function(_selvane_engine_exports_tool out_tool)
  get_property(tool GLOBAL PROPERTY SELVANE_ENGINE_EXPORTS_TOOL)
  if(tool)
    set(${out_tool} "${tool}" PARENT_SCOPE)
    return()
  endif()

  if(NOT SELVANE_HOST_CXX)
    # The toolchain file may restrict program searches to the target's root.
    find_program(_selvane_host_cxx NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
    if(NOT _selvane_host_cxx)
      message(FATAL_ERROR
              "No C++ compiler for the build machine found; set SELVANE_HOST_CXX to one.")
    endif()
    set_property(CACHE SELVANE_HOST_CXX PROPERTY VALUE "${_selvane_host_cxx}")
  endif()

  set(root "${_selvane_engine_dll_root}")
  set(tool_dir "${PROJECT_BINARY_DIR}/selvane_build_tools")
  set(tool "${tool_dir}/engine_exports${CMAKE_HOST_EXECUTABLE_SUFFIX}")
  file(MAKE_DIRECTORY "${tool_dir}")
  add_custom_command(
    OUTPUT "${tool}"
    COMMAND "${SELVANE_HOST_CXX}" -std=c++20 -O1 "-I${root}" -MD -MF "${tool}.d"
            -o "${tool}" "${root}/cmake/engine_exports.cpp"
    DEPENDS
      "${root}/cmake/engine_exports.cpp"
      "${root}/selvane/core/handles.hpp"
      "${root}/selvane/core/stdcall.hpp"
      "${root}/selvane/boundary/engine_functions.def"
      "${root}/selvane/boundary/function_list.hpp"
      "${root}/selvane/boundary/records_forward.hpp"
    DEPFILE "${tool}.d"
    COMMENT "Building the host tool engine_exports"
    VERBATIM)
  add_custom_target(selvane_engine_exports DEPENDS "${tool}")

  set_property(GLOBAL PROPERTY SELVANE_ENGINE_EXPORTS_TOOL "${tool}")
  set(${out_tool} "${tool}" PARENT_SCOPE)
endfunction()

function(selvane_add_engine_dll)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;OUTPUT_NAME" "SOURCES;OMIT;EXTRA_EXPORTS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "selvane_add_engine_dll: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TARGET OR NOT arg_OUTPUT_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "selvane_add_engine_dll: TARGET, OUTPUT_NAME and SOURCES are required")
  endif()
  if(NOT WIN32 OR NOT MINGW)
    message(FATAL_ERROR "selvane_add_engine_dll: engine DLLs are built by MinGW for Windows only")
  endif()

  _selvane_engine_exports_tool(tool)

  set(def "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}.def")
  set(tool_arguments --library "${arg_OUTPUT_NAME}.dll")
  if(arg_OMIT)
    list(JOIN arg_OMIT "," omitted)
    list(APPEND tool_arguments --omit "${omitted}")
  endif()
  foreach(symbol IN LISTS arg_EXTRA_EXPORTS)
    list(APPEND tool_arguments --export "${symbol}")
  endforeach()
  add_custom_command(
    OUTPUT "${def}"
    COMMAND "${tool}" ${tool_arguments} "${def}"
    DEPENDS selvane_engine_exports "${tool}"
    COMMENT "Generating the exports of ${arg_OUTPUT_NAME}.dll"
    VERBATIM)

  add_library(${arg_TARGET} SHARED ${arg_SOURCES} "${def}")
  set_target_properties(${arg_TARGET} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${arg_OUTPUT_NAME}"
    SUFFIX ".dll")
  # Also when the toolchain file does not ask for it.
  target_link_options(${arg_TARGET} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
