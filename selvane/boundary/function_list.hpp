// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Types of the engine boundary and the compile-time list of its functions
/// with their decorated export names. Header-only, so build tools compiled for
/// the host can generate export lists from the same rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "selvane/boundary/records_forward.hpp"
#include "selvane/core/handles.hpp"
#include "selvane/core/stdcall.hpp"

namespace selvane::engine {

/// The engine's one-byte boolean: 0 false, any other value true.
using bool8 = std::uint8_t;

/// Opaque handle of a scan environment; only the engine looks inside.
struct scan_environment;

/// The EPG stream callback handed to the engine.
using epg_stream_callback = void(SELVANE_STDCALL*)(const SelvaneEngine::EPGEventEngine* event);

inline constexpr std::size_t engine_function_count = 118;

namespace detail {

/// Bytes that one argument takes on the 32-bit stdcall stack: 8 for 64-bit
/// values, 4 for everything else (pointers and handles included, whatever the
/// width of this build's pointers).
template <class T>
constexpr std::uint32_t stack_bytes_32() {
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::int64_t> ||
                std::is_same_v<T, std::uint64_t>) {
    return 8;
  } else {
    static_assert(std::is_pointer_v<T> || (std::is_arithmetic_v<T> && sizeof(T) <= 4),
                  "engine arguments are pointers, handles or values of at most 8 bytes");
    return 4;
  }
}

template <class Function>
struct signature;

template <class R, class... A>
struct signature<R(SELVANE_STDCALL*)(A...)> {
  static constexpr std::uint32_t argument_bytes = (0u + ... + stack_bytes_32<A>());
};

}  // namespace detail

/// One engine function: its name and the bytes of its arguments, which make
/// its decorated export name _Name@N.
struct EngineFunctionInfo {
  std::string_view name;
  std::uint32_t argument_bytes;
};

/// The functions in the order of the list.
inline constexpr std::array<EngineFunctionInfo, engine_function_count> engine_functions = {{
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  {#Name, detail::signature<Result(SELVANE_STDCALL*) Params>::argument_bytes},
#include "selvane/boundary/engine_functions.def"
}};

/// The export name of a function: "_Engine_Start@0".
[[nodiscard]] inline std::string decorated_name(const EngineFunctionInfo& function) {
  // Appended, not "_" + ...: GCC 12 warns of an overlap (PR 105651) in the
  // inlined insert at the front of a temporary.
  std::string name = "_";
  name.append(function.name).append("@").append(std::to_string(function.argument_bytes));
  return name;
}

}  // namespace selvane::engine
