// SPDX-License-Identifier: MIT
#pragma once

// Byte views of records for tests that check layouts at named offsets.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <vector>

namespace selvane::testing {

template <class Record>
std::vector<std::uint8_t> bytes_of(const Record& record) {
  std::vector<std::uint8_t> bytes(sizeof(Record));
  std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof(Record));
  return bytes;
}

// The `count` bytes at `offset`.
inline std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t offset,
                                       std::size_t count) {
  return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

inline std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// True when every byte of [offset, offset + count) is zero.
inline bool all_zero(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t count) {
  for (std::size_t i = offset; i < offset + count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Fills a record from literal bytes.
template <class Record>
Record record_from(const std::vector<std::uint8_t>& bytes) {
  Record record;
  std::memcpy(static_cast<void*>(&record), bytes.data(), sizeof(Record));
  return record;
}

// Lays out records the engine would hand over: `value` little-endian in
// `size` bytes at `offset`.
inline void put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value,
                std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The UTF-16 code units of `text` at `offset`, without a terminator.
inline void put_utf16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) put(bytes, offset + 2 * i, text[i], 2);
}

// The little-endian bytes of an integer at `offset`, as wide as its type.
template <class T>
  requires std::is_integral_v<T>
void put_le(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
  put(bytes, offset, static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), sizeof(T));
}

// The little-endian integer at `offset`.
template <class T>
  requires std::is_integral_v<T>
T le_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Copies a record's bytes into the memory the library handed the engine.
template <class Record>
void fill_record(Record* destination, const std::vector<std::uint8_t>& bytes) {
  std::memcpy(static_cast<void*>(destination), bytes.data(), sizeof(Record));
}

}  // namespace selvane::testing
