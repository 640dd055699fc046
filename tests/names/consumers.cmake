# SPDX-License-Identifier: MIT
# Builds, against the installed headers only, the translation units of a
# posix player that includes X11 and GLib beside the library, each before and
# each after it, and one that checks that the library's headers bring no
# Windows name and no macro of their own into the consumer.
# Arguments: SOURCE_DIR, BUILD_DIR (the build tree to install into a fresh
# prefix), WORK_DIR, CXX and CXX_FLAGS, the flags the library was built with.
cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
file(MAKE_DIRECTORY "${WORK_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/../support/run_command.cmake")

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component library)

separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
find_program(PKG_CONFIG pkg-config REQUIRED)
run(${PKG_CONFIG} --cflags glib-2.0)
string(STRIP "${last_output}" glib_flags)
separate_arguments(glib_flags UNIX_COMMAND "${glib_flags}")

set(entry_points selvane/selvane.hpp selvane/sim/sim.hpp selvane/sim/satellite_plans.hpp)
set(ours "")
foreach(header IN LISTS entry_points)
  string(APPEND ours "#include <${header}>\n")
endforeach()

# Compiles WORK_DIR/NAME.cpp, which holds TEXT, as a consumer does.
function(compile name text)
  file(WRITE "${WORK_DIR}/${name}.cpp" "${text}")
  run(${CXX} -std=c++20 ${build_flags} -Wall -Wextra -Werror "-I${prefix}/include" ${glib_flags}
      -c "${WORK_DIR}/${name}.cpp" -o "${WORK_DIR}/${name}.o")
endfunction()

# A little of the library whose names other libraries make macros (X11's
# None among them): spelled here only where the foreign header comes after.
set(use_of_ours "
static_assert(static_cast<int>(SelvaneEngine::EActionItemParamType::None) == 0);
static_assert(static_cast<int>(selvane::MouseButton::None) == 0);
static_assert(static_cast<int>(ChFormat::ETreeType::None) == -1);
static_assert(static_cast<int>(ChFormat::EGroupType::None) == 4);
static_assert(sizeof(SelvaneEngine::TOSDWindowParams::Rect) == 16);
int selvane_consumer_main() {
  SelvaneEngine::CChannelID id;
  return id.PutFromString(std::u16string(u\"{1,2,3,4,5,6 dev 2,0,7,0,0}\")) ? 0 : 1;
}
")
# What each foreign header defines that must survive the library's headers.
set(survives_x11 "
#ifndef None
#error the None of X11 is gone
#endif
static_assert(None == 0L && True == 1 && False == 0 && Success == 0);
int consumer_uses_x11(Display* display) { return display != nullptr ? KeyPress + FocusIn + Expose + Above : 0; }
")
set(survives_xmd "
static_assert(sizeof(BOOL) == 1 && sizeof(CARD32) == 4);
")
set(survives_glib "
static_assert(TRUE == 1 && FALSE == 0 && MAX(2, 3) == 3 && MIN(2, 3) == 2 && ABS(-2) == 2);
static_assert(CLAMP(5, 0, 3) == 3);
gboolean consumer_uses_glib(gconstpointer pointer) { return pointer != nullptr ? TRUE : FALSE; }
")
set(header_x11 "#include <X11/Xlib.h>\n#include <X11/Xutil.h>\n#include <X11/keysym.h>\n")
set(header_xmd "#include <X11/Xmd.h>\n")
set(header_glib "#include <glib.h>\n")

foreach(foreign x11 xmd glib)
  compile(${foreign}_before "${header_${foreign}}${ours}${survives_${foreign}}")
  compile(${foreign}_after "${ours}${use_of_ours}${header_${foreign}}${survives_${foreign}}")
endforeach()
compile(all_before "${header_x11}${header_xmd}${header_glib}${ours}${survives_x11}${survives_xmd}${survives_glib}")
compile(all_after "${ours}${use_of_ours}${header_x11}${header_xmd}${header_glib}${survives_x11}${survives_xmd}${survives_glib}")

# No Windows name: every name the posix Win32 subset of the library declares
# (types, constants, functions, read from its source) is free in a consumer,
# as a macro and in the global namespace, where the consumer declares it as
# a variable of its own.
file(READ "${SOURCE_DIR}/selvane/platform/posix/win32_subset.hpp" subset)
string(REGEX MATCHALL "\nusing [A-Za-z_][A-Za-z0-9_]* =" usings "${subset}")
string(REGEX MATCHALL "\n(inline )?(constexpr|const) [A-Za-z_][A-Za-z0-9_]* [A-Za-z_][A-Za-z0-9_]* =" constants "${subset}")
string(REGEX MATCHALL "\nstruct [A-Za-z_][A-Za-z0-9_]*" structs "${subset}")
string(REGEX MATCHALL "\n(inline |constexpr )?[A-Za-z_][A-Za-z0-9_]*\\*? [A-Za-z_][A-Za-z0-9_]*\\(" functions "${subset}")
set(windows_names "")
foreach(match IN LISTS usings constants structs functions)
  string(REGEX REPLACE "^.* ([A-Za-z_][A-Za-z0-9_]*)[ =(]*$" "\\1" name "${match}")
  list(APPEND windows_names "${name}")
endforeach()
# Windows' macros that the subset has no counterpart of.
list(APPEND windows_names WINAPI CALLBACK APIENTRY MAKEINTRESOURCE STRICT)
list(REMOVE_DUPLICATES windows_names)
list(LENGTH windows_names count)
foreach(name CreateFileW GetLastError SendMessageW HWND RECT BOOL TRUE FALSE INVALID_HANDLE_VALUE MAKEINTRESOURCEW)
  if(NOT name IN_LIST windows_names)
    message(FATAL_ERROR "the names read from win32_subset.hpp lack ${name}")
  endif()
endforeach()
set(text "${ours}${use_of_ours}\n")
foreach(name IN LISTS windows_names)
  string(APPEND text "#ifdef ${name}\n#error the headers of the library define the macro ${name}\n#endif\n"
                     "int ${name} = 0;\n")
endforeach()
compile(no_windows_names "${text}")

# No macro of ours but SELVANE_ ones: every #define that the preprocessor
# meets in an installed header, found through its line markers.
file(WRITE "${WORK_DIR}/macros.cpp" "${ours}")
run(${CXX} -std=c++20 ${build_flags} "-I${prefix}/include" -E -dD "${WORK_DIR}/macros.cpp" -o "${WORK_DIR}/macros.i")
file(STRINGS "${WORK_DIR}/macros.i" directives REGEX "^(# [0-9]+ \"|#define )")
set(in_ours FALSE)
set(macros "")
foreach(line IN LISTS directives)
  if(line MATCHES "^# [0-9]+ \"([^\"]*)\"")
    string(FIND "${CMAKE_MATCH_1}" "${prefix}/include/" at)
    if(at EQUAL 0)
      set(in_ours TRUE)
    else()
      set(in_ours FALSE)
    endif()
  elseif(in_ours AND line MATCHES "^#define ([A-Za-z_][A-Za-z0-9_]*)")
    list(APPEND macros "${CMAKE_MATCH_1}")
  endif()
endforeach()
# The markers were read right when our own macro is among those found.
if(NOT "SELVANE_STDCALL" IN_LIST macros)
  message(FATAL_ERROR "no #define found in the installed headers, not even SELVANE_STDCALL")
endif()
list(FILTER macros EXCLUDE REGEX "^SELVANE_")
if(macros)
  message(FATAL_ERROR "the headers of the library define macros that are not SELVANE_ ones: ${macros}")
endif()
message(STATUS "the X11, Xmd and GLib consumers compile in both orders; ${count} Windows names stay free")
