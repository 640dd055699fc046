// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: how far each pointer argument of an engine function
/// reaches, for the recorder and the replayer of traces alike. A record's
/// size is its type's; an array's length is another argument, the answer,
/// or the room the facades give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "selvane/boundary/binding.hpp"
#include "selvane/trace/trace_format.hpp"

namespace selvane::engine::trace::detail {

/// The functions by their place in the list.
enum class function_id : std::uint16_t {
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) Name,
#include "selvane/boundary/engine_functions.def"
};

enum class extent_kind : std::uint8_t {
  single,          ///< one element of the pointed type, read and maybe written
  count_argument,  ///< `argument` gives the number of elements, read and maybe written
  filled_by_answer,  ///< written by the engine: as many elements as the answer says, at most `room`
  filled_to_capacity,  ///< written: as many elements as the answer says, at most argument `argument`
  text,            ///< zero-terminated text, read
  text_buffer,     ///< written: zero-terminated text in a room of argument `argument` units
  fixed_buffer,    ///< written: zero-terminated text in a room of `room` units
};

struct extent {
  extent_kind kind = extent_kind::single;
  std::uint8_t argument = 0;
  std::uint32_t room = 0;
};

/// Rooms the facades give where the engine's answer says how much it filled.
inline constexpr std::uint32_t device_list_room = 50;
inline constexpr std::uint32_t module_list_room = 50;
inline constexpr std::uint32_t teletext_page_room = 1201;
inline constexpr std::uint32_t language_code_room = 4;
/// No text the engine or the library passes comes near this many units; a
/// text without a terminator within it is recorded this far.
inline constexpr std::uint32_t longest_text = 32768;

[[nodiscard]] constexpr extent argument_extent(function_id function, std::size_t argument) {
  using enum function_id;
  using k = extent_kind;
  switch (function) {
    case Device_GetList: return argument == 0 ? extent{k::filled_by_answer, 0, device_list_room} : extent{};
    case ModuleList_GetList: return argument == 0 ? extent{k::filled_by_answer, 0, module_list_room} : extent{};
    case Device_Set:
    case ModuleList_UpdateEnabledModules: return argument == 0 ? extent{k::count_argument, 1, 0} : extent{};
    case Scanner_CreateEnvironment: return argument == 0 ? extent{k::count_argument, 1, 0} : extent{};
    case Device_PrintCapsToList: return argument == 1 ? extent{k::filled_to_capacity, 2, 0} : extent{};
    case AV_EnumDsFilters:
    case Text_ISO639_GetList:
    case Debug_GetFilterList: return argument == 0 ? extent{k::filled_to_capacity, 1, 0} : extent{};
    case Record_GetStatus: return argument == 3 ? extent{k::text_buffer, 4, 0} : extent{};
    case Record_GetCurrentDirectory: return argument == 0 ? extent{k::text_buffer, 1, 0} : extent{};
    case ModuleList_Epg_GetLine: return argument == 1 ? extent{k::text_buffer, 2, 0} : extent{};
    case ModuleList_Teletext_GetPage:
      return argument == 2 ? extent{k::fixed_buffer, 0, teletext_page_room} : extent{};
    case Text_ISO639_FindLanguageByID:
      return argument == 0 ? extent{k::text, 0, 0} : argument == 1 ? extent{k::text_buffer, 2, 0} : extent{};
    case Text_ISO639_FindIdByLanguage:
      return argument == 0 ? extent{k::text, 0, 0} : extent{k::fixed_buffer, 0, language_code_room};
    default: return extent{k::text};  // texts passed in; ignored for records, which are single
  }
}

/// A number an argument carries, for the lengths other arguments take from it.
template <class T>
[[nodiscard]] std::int64_t scalar_of(T value) {
  if constexpr (std::is_integral_v<T>) {
    return static_cast<std::int64_t>(value);
  } else {
    (void)value;
    return 0;
  }
}

template <class T>
inline constexpr bool is_handle_v = std::is_same_v<T, HWND> || std::is_same_v<T, HMENU> || std::is_same_v<T, HDC>;

/// Pointers that only the side that made them looks through.
template <class T>
inline constexpr bool is_opaque_v =
    std::is_pointer_v<T> && (std::is_function_v<std::remove_pointer_t<T>> ||
                             std::is_void_v<std::remove_pointer_t<T>> ||
                             std::is_same_v<std::remove_pointer_t<T>, scan_environment>);

template <class T>
inline constexpr bool is_character_pointer_v =
    std::is_pointer_v<T> && (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char16_t> ||
                             std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>);

/// Records and numbers passed by pointer, one element or an array of them.
template <class T>
inline constexpr bool is_record_pointer_v = std::is_pointer_v<T> && !is_handle_v<T> && !is_opaque_v<T> &&
                                            !is_character_pointer_v<T> &&
                                            !std::is_pointer_v<std::remove_pointer_t<T>>;

template <class T>
[[nodiscard]] constexpr scalar_type scalar_type_of() {
  if constexpr (is_handle_v<T>) return scalar_type::handle;
  else if constexpr (std::is_pointer_v<T>) return scalar_type::address;
  else if constexpr (std::is_same_v<T, double>) return scalar_type::float64;
  else if constexpr (std::is_same_v<T, std::int8_t>) return scalar_type::int8;
  else if constexpr (std::is_same_v<T, std::uint8_t>) return scalar_type::uint8;
  else if constexpr (std::is_same_v<T, std::int64_t>) return scalar_type::int64;
  else if constexpr (std::is_signed_v<T>) return scalar_type::int32;
  else return scalar_type::uint32;
}

/// The elements a pointer argument's extent reaches, given the numbers of
/// all arguments and the answer.
[[nodiscard]] inline std::size_t extent_elements(const extent& e, const std::int64_t* scalars,
                                                 std::int64_t answer) {
  const auto clamp = [](std::int64_t n, std::int64_t most) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, most));
  };
  switch (e.kind) {
    case extent_kind::single: return 1;
    case extent_kind::count_argument: return clamp(scalars[e.argument], 1 << 20);
    case extent_kind::filled_by_answer: return clamp(answer, e.room);
    case extent_kind::filled_to_capacity: return clamp(answer, std::max<std::int64_t>(scalars[e.argument], 0));
    case extent_kind::text_buffer: return clamp(scalars[e.argument], longest_text);
    case extent_kind::fixed_buffer: return e.room;
    case extent_kind::text: return longest_text;
  }
  return 0;
}

/// Number of units up to and with the first zero one, at most `room`.
template <class Unit>
[[nodiscard]] std::size_t terminated_units(const Unit* text, std::size_t room) {
  std::size_t n = 0;
  while (n < room && text[n] != 0) ++n;
  return n < room ? n + 1 : n;
}

}  // namespace selvane::engine::trace::detail
