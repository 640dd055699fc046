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

// Writes `text` as UTF-16LE code units at `offset`.
inline void put_text16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    bytes[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
}

// Writes the little-endian bytes of an integer at `offset`.
template <class T>
  requires std::is_integral_v<T>
void put_le(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::make_unsigned_t<T>>(value) >> (8 * i));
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
