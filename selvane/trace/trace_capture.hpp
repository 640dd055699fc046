// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Library-internal: an engine call's arguments and answer as trace values.
/// The recorder takes them around a call; the replayer takes them from the
/// library's live call to compare with the recorded ones.

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "selvane/boundary/av_records.hpp"
#include "selvane/boundary/channel_records.hpp"
#include "selvane/boundary/debug_records.hpp"
#include "selvane/boundary/device_records.hpp"
#include "selvane/boundary/epg_records.hpp"
#include "selvane/boundary/lifecycle_records.hpp"
#include "selvane/boundary/list_records.hpp"
#include "selvane/boundary/module_records.hpp"
#include "selvane/boundary/osd_records.hpp"
#include "selvane/boundary/playback_records.hpp"
#include "selvane/boundary/recording_records.hpp"
#include "selvane/boundary/tuning_records.hpp"
#include "selvane/trace/trace_arguments.hpp"
#include "selvane/trace/trace_menu.hpp"

namespace selvane::engine::trace::detail {

inline constexpr std::size_t most_arguments = 16;

/// Every argument's number and address, for the extents that depend on them.
struct call_arguments {
  std::int64_t scalars[most_arguments] = {};
  const void* pointers[most_arguments] = {};
};

template <class T>
[[nodiscard]] const void* pointer_of(T value) {
  if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>) {
    return static_cast<const void*>(value);
  } else {
    (void)value;
    return nullptr;
  }
}

template <class... A>
[[nodiscard]] call_arguments arguments_of(A... args) {
  static_assert(sizeof...(A) < most_arguments);
  call_arguments out;
  std::size_t i = 0;
  ((out.scalars[i] = scalar_of(args), out.pointers[i] = pointer_of(args), ++i), ...);
  return out;
}

template <class A>
inline constexpr bool is_scalar_argument_v = !std::is_pointer_v<A> || is_handle_v<A> || is_opaque_v<A>;

inline void take(std::vector<std::uint8_t>& out, const void* from, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(from);
  out.assign(p, p + bytes);
}

template <class T>
[[nodiscard]] Value scalar_value(T value) {
  Value v;
  v.kind = Value::Kind::scalar;
  v.type = scalar_type_of<T>();
  if constexpr (std::is_same_v<T, double>) {
    std::memcpy(&v.bits, &value, sizeof value);
  } else if constexpr (std::is_pointer_v<T>) {
    v.bits = reinterpret_cast<std::uintptr_t>(value);
  } else {
    v.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  }
  return v;
}

/// The argument as the call receives it: a scalar, or the bytes that the
/// pointer reaches and the engine is to read. Buffers the engine only fills
/// have no bytes before the call.
template <class A>
[[nodiscard]] Value capture_before(function_id id, std::size_t i, A value, const call_arguments& call,
                                   bool keep_secrets) {
  if constexpr (is_scalar_argument_v<A>) {
    return scalar_value(value);
  } else {
    Value v;
    v.kind = Value::Kind::memory;
    v.memory.flags = value == nullptr ? memory_flags::null : 0;
    if (value == nullptr) return v;
    const extent e = argument_extent(id, i);
    if constexpr (is_character_pointer_v<A>) {
      using Unit = std::remove_cv_t<std::remove_pointer_t<A>>;
      if (e.kind != extent_kind::text) return v;
      const std::size_t units = terminated_units(value, longest_text);
      take(v.memory.before, value, units * sizeof(Unit));
      v.memory.flags |= memory_flags::before;
      if (id == function_id::Device_CI_Answer && !keep_secrets) {
        // The answer to an enquiry is a PIN as often as not: its length
        // stays, its characters do not.
        for (std::size_t u = 0; u + 1 < units; ++u) {
          v.memory.before[u * 2] = '*';
          v.memory.before[u * 2 + 1] = 0;
        }
        v.memory.flags |= memory_flags::masked;
      }
    } else if constexpr (is_record_pointer_v<A>) {
      using Record = std::remove_cv_t<std::remove_pointer_t<A>>;
      if (e.kind == extent_kind::filled_by_answer || e.kind == extent_kind::filled_to_capacity) return v;
      const std::size_t count = e.kind == extent_kind::count_argument ? extent_elements(e, call.scalars, 0) : 1;
      take(v.memory.before, value, count * sizeof(Record));
      v.memory.flags |= memory_flags::before;
    }
    return v;
  }
}

/// Adds to `v` what the engine left behind the pointer: filled buffers and
/// arrays, records it changed, the scan results it points to, and the
/// extension record of the about record.
template <class A>
void capture_after(function_id id, std::size_t i, A value, const call_arguments& call, std::int64_t answer,
                   Value& v) {
  if constexpr (!is_scalar_argument_v<A>) {
    if (value == nullptr) return;
    const extent e = argument_extent(id, i);
    if constexpr (is_character_pointer_v<A>) {
      using Unit = std::remove_cv_t<std::remove_pointer_t<A>>;
      if constexpr (!std::is_const_v<std::remove_pointer_t<A>>) {
        if (e.kind == extent_kind::text_buffer || e.kind == extent_kind::fixed_buffer) {
          const std::size_t room = extent_elements(e, call.scalars, answer);
          take(v.memory.after, value, terminated_units(value, room) * sizeof(Unit));
          v.memory.flags |= memory_flags::after;
        }
      }
    } else if constexpr (std::is_pointer_v<std::remove_pointer_t<A>>) {
      // Scan results: the engine points the library at records of its own,
      // as many as the next argument says.
      using Record = std::remove_pointer_t<std::remove_pointer_t<A>>;
      // A failed scan hands over nothing: the library reads no record then,
      // whatever the engine left in the two variables.
      const auto* count = static_cast<const std::int32_t*>(call.pointers[i + 1]);
      if (answer == 0 || *value == nullptr || count == nullptr) return;
      take(v.memory.after, *value, static_cast<std::size_t>(std::max(*count, 0)) * sizeof(Record));
      v.memory.flags |= memory_flags::after;
    } else if constexpr (!std::is_const_v<std::remove_pointer_t<A>>) {
      using Record = std::remove_pointer_t<A>;
      std::vector<std::uint8_t> now;
      if (e.kind == extent_kind::filled_by_answer || e.kind == extent_kind::filled_to_capacity) {
        take(now, value, extent_elements(e, call.scalars, answer) * sizeof(Record));
      } else {
        take(now, value, v.memory.before.size());
      }
      if constexpr (std::is_same_v<Record, SelvaneEngine::TAboutEngine>) {
        // The extension record lives in the engine and the library reads it
        // through pExt: the trace keeps it behind the record.
        if (const auto* ext = platform::from_address32<const SelvaneEngine::TAboutEngine::TExt*>(value->pExt)) {
          const auto* p = reinterpret_cast<const std::uint8_t*>(ext);
          now.insert(now.end(), p, p + sizeof *ext);
        }
      }
      if (now != v.memory.before || !v.memory.has_before()) {
        v.memory.after = std::move(now);
        v.memory.flags |= memory_flags::after;
      }
    }
  } else {
    (void)id, (void)i, (void)value, (void)call, (void)answer, (void)v;
  }
}

/// The answer: a scalar, the channel record the engine points to, or the
/// entries of the menu whose handle it gives.
template <class R>
[[nodiscard]] Value capture_result(R value) {
  if constexpr (std::is_same_v<R, HMENU>) {
    Value v;
    v.kind = Value::Kind::memory;
    v.memory.flags = value == nullptr ? memory_flags::null : memory_flags::after;
    if (value != nullptr) v.memory.after = menu_bytes(value);
    return v;
  } else if constexpr (std::is_same_v<R, ChListFormat::TChannelInfoStruct*>) {
    Value v;
    v.kind = Value::Kind::memory;
    v.memory.flags = value == nullptr ? memory_flags::null : memory_flags::after;
    if (value != nullptr) take(v.memory.after, value, sizeof *value);
    return v;
  } else {
    return scalar_value(value);
  }
}

}  // namespace selvane::engine::trace::detail
