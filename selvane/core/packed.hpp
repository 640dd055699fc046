// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Field types and helpers for the byte-packed little-endian records that the
/// engine and the files exchange.
///
/// Text fields are byte arrays rather than char16_t arrays: a record's text may
/// start at an odd offset, and a char16_t read there would be a misaligned
/// access. These types have alignment 1, are trivially copyable and read or
/// write only inside their own bytes.

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "selvane/core/text.hpp"

static_assert(std::endian::native == std::endian::little,
              "the packed records are little-endian and copied as they are");

namespace selvane::packed {

/// Copies `count` bytes from `from` to `to` (apart) with moves of 16 bytes
/// or less, the last ones overlapping, for the same reason as clear_bytes
/// below: a string instruction's start-up costs more than a short text.
// GCC inlines this for a literal text of a few units and reports the
// 16-byte branch, which that length never takes, as reading past it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
inline void copy_bytes(unsigned char* to, const void* from, std::size_t count) {
  const auto* in = static_cast<const unsigned char*>(from);
  if (count >= 16) {
    for (std::size_t done = 0; done + 16 < count; done += 16) std::memcpy(to + done, in + done, 16);
    std::memcpy(to + count - 16, in + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, in, 8);
    std::memcpy(to + count - 8, in + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, in, 4);
    std::memcpy(to + count - 4, in + count - 4, 4);
  } else if (count >= 2) {
    std::memcpy(to, in, 2);
    std::memcpy(to + count - 2, in + count - 2, 2);
  } else if (count == 1) {
    *to = *in;
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

/// An 8-bit boolean: written as 0 or 1, read as true when not 0.
[[nodiscard]] constexpr std::uint8_t to_bool8(bool value) { return value ? 1 : 0; }
/// True when the 8-bit boolean `value` is not 0.
[[nodiscard]] constexpr bool from_bool8(std::uint8_t value) { return value != 0; }

/// Sets `count` bytes at `at` to zero with stores of 16 bytes or less, the
/// last ones overlapping. A memset of a length known only at run time is
/// often made a string instruction, whose start-up costs more than clearing
/// the few hundred bytes of a record's field.
inline void clear_bytes(unsigned char* at, std::size_t count) {
  if (count >= 16) {
    for (std::size_t done = 0; done + 16 < count; done += 16) std::memset(at + done, 0, 16);
    std::memset(at + count - 16, 0, 16);
  } else if (count >= 8) {
    std::memset(at, 0, 8);
    std::memset(at + count - 8, 0, 8);
  } else if (count >= 4) {
    std::memset(at, 0, 4);
    std::memset(at + count - 4, 0, 4);
  } else if (count >= 2) {
    std::memset(at, 0, 2);
    std::memset(at + count - 2, 0, 2);
  } else if (count == 1) {
    *at = 0;
  }
}

/// How many code units of `text` to keep when it may hold at most `limit`:
/// all of it when it fits, else `limit`, or one less where the cut would
/// leave the first half of a surrogate pair behind without its second.
[[nodiscard]] constexpr std::size_t cut_length(std::u16string_view text, std::size_t limit) {
  std::size_t length = text.size() <= limit ? text.size() : limit;
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  return length;
}

/// A zero-terminated UTF-16 field of `Capacity` code units.
template <std::size_t Capacity>
struct wide_text {
  static_assert(Capacity > 0);
  static constexpr std::size_t capacity = Capacity;  ///< room in UTF-16 code units, terminator included

  unsigned char bytes[Capacity * 2];  ///< the code units, low byte first

  /// The code unit at `index` (below Capacity).
  [[nodiscard]] char16_t at(std::size_t index) const {
    return static_cast<char16_t>(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
  }

  /// The number of code units before the first zero one, or Capacity when
  /// there is none. Never reads past the field.
  [[nodiscard]] std::size_t length() const {
    // Four units at a time: a word has a zero unit when subtracting one from
    // each unit borrows from a unit whose top bit was clear.
    constexpr std::uint64_t ones = 0x0001000100010001ULL;
    constexpr std::uint64_t tops = 0x8000800080008000ULL;
    std::size_t length = 0;
    for (; length + 4 <= Capacity; length += 4) {
      std::uint64_t word;
      std::memcpy(&word, bytes + length * 2, sizeof word);
      if (((word - ones) & ~word & tops) != 0) break;
    }
    while (length < Capacity && (bytes[length * 2] | bytes[length * 2 + 1]) != 0) ++length;
    return length;
  }

  /// The text up to the first zero code unit, or all Capacity units when
  /// there is none.
  [[nodiscard]] std::u16string read() const {
    const std::size_t length = this->length();
    // The host is little-endian, so the field's bytes are the code units.
    // They go straight into the string: a copy through a buffer on the
    // stack costs several times more whenever the buffer's address and the
    // string's share their low 12 bits, which the processor then mistakes
    // for the same address.
    std::u16string text(length, u'\0');
    std::memcpy(text.data(), bytes, length * 2);
    return text;
  }

  /// The same for a field whose room in the memory handed over is not known
  /// (the engine fixes where it starts, not how far it reaches): read unit by
  /// unit, never a byte past the terminator, nor past Capacity units.
  [[nodiscard]] std::u16string read_to_terminator() const {
    std::size_t length = 0;
    while (length < Capacity && (bytes[length * 2] | bytes[length * 2 + 1]) != 0) ++length;
    std::u16string text(length, u'\0');
    std::memcpy(text.data(), bytes, length * 2);
    return text;
  }

  /// Writes at most Capacity - 1 code units and a terminator, and zeroes the
  /// rest of the field.
  void write(std::u16string_view text) {
    const std::size_t length = write_units(text);
    clear_bytes(bytes + length * 2, sizeof bytes - length * 2);
  }
  /// The same into a field that is all zero already, as in a record just
  /// cleared: the terminator and the rest are left as they are.
  void write_zeroed(std::u16string_view text) { (void)write_units(text); }
  /// No text writes the empty text.
  template <class T>
    requires std::same_as<T, Text>
  void write(const T& text) {
    write(text ? std::u16string_view(*text) : std::u16string_view());
  }
  /// The same for a zero-terminated text; null writes the empty text.
  void write(const char16_t* text) { write(text ? std::u16string_view(text) : std::u16string_view()); }

 private:
  /// Copies what fits with a terminator, and answers how many units that is.
  std::size_t write_units(std::u16string_view text) {
    const std::size_t length = cut_length(text, Capacity - 1);
    copy_bytes(bytes, text.data(), length * 2);
    return length;
  }
};

/// A zero-terminated 8-bit ANSI field of `Capacity` bytes. What the bytes mean
/// (a code page) is the caller's business; this type only keeps the bounds.
template <std::size_t Capacity>
struct ansi_text {
  static_assert(Capacity > 0);
  static constexpr std::size_t capacity = Capacity;  ///< room in bytes, terminator included

  char bytes[Capacity];  ///< the characters

  /// The bytes up to the first zero byte, or all Capacity bytes when there is
  /// none.
  [[nodiscard]] std::string read() const {
    std::size_t length = 0;
    while (length < Capacity && bytes[length] != 0) ++length;
    return std::string(bytes, length);
  }

  /// Writes at most Capacity - 1 bytes and a terminator, and zeroes the rest
  /// of the field.
  void write(std::string_view text) {
    const std::size_t length = text.size() < Capacity ? text.size() : Capacity - 1;
    std::memset(bytes, 0, sizeof bytes);
    if (length != 0) std::memcpy(bytes, text.data(), length);
  }

  /// Writes at most Capacity - 1 bytes and a terminator, and leaves the bytes
  /// after the terminator as they are: for a field in someone else's memory
  /// whose room is only known to be at least Capacity.
  void write_unpadded(std::string_view text) {
    const std::size_t length = text.size() < Capacity ? text.size() : Capacity - 1;
    if (length != 0) std::memcpy(bytes, text.data(), length);
    bytes[length] = 0;
  }
};

/// The text in a buffer of `capacity` UTF-16 code units that someone else
/// filled: up to its first zero unit, or all of them when there is none.
[[nodiscard]] inline std::u16string read_units(const char16_t* units, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && units[length] != 0) ++length;
  return std::u16string(units, length);
}

/// Copies a trivially copyable value out of a byte range, or gives `fallback`
/// when the range is too short. Readers of outside data use it so a short
/// buffer is an answer, never a read past its end.
template <class T>
[[nodiscard]] T read_or(const void* data, std::size_t size, std::size_t offset, T fallback) {
  if (data == nullptr || offset > size || size - offset < sizeof(T)) return fallback;
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(data) + offset, sizeof(T));
  return value;
}

}  // namespace selvane::packed
