// SPDX-License-Identifier: MIT
#pragma once

// Bits, most significant first, as the syntax of every stream the engine
// codes is written: fixed-width fields, the exp-Golomb codes of H.264, and
// the emulation prevention that keeps a NAL unit's payload from containing a
// start code.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvane::sim {

class bit_writer {
 public:
  // The low `bits` bits of `value` (0 to 32 bits).
  void put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) put_bit(((value >> i) & 1U) != 0);
  }
  void put_bit(bool bit) {
    pending_ = static_cast<std::uint8_t>((pending_ << 1) | (bit ? 1U : 0U));
    if (++pending_bits_ == 8) {
      bytes_.push_back(pending_);
      pending_ = 0;
      pending_bits_ = 0;
    }
  }
  // A whole byte; quicker on a byte boundary, where sample data is written.
  void put_byte(std::uint8_t value) {
    if (pending_bits_ == 0) {
      bytes_.push_back(value);
    } else {
      put(value, 8);
    }
  }
  // ue(v): unsigned exp-Golomb, up to 2^32 - 2.
  void put_ue(std::uint32_t value) {
    const std::uint64_t code = std::uint64_t{value} + 1;
    int length = 0;
    while ((code >> (length + 1)) != 0) ++length;
    for (int i = 0; i < length; ++i) put_bit(false);
    for (int i = length; i >= 0; --i) put_bit(((code >> i) & 1U) != 0);
  }
  // se(v): signed exp-Golomb, positive values first (1 -> 1, -1 -> 2, ...).
  void put_se(std::int32_t value) {
    const std::int64_t v = value;
    put_ue(static_cast<std::uint32_t>(v > 0 ? 2 * v - 1 : -2 * v));
  }
  // Zero bits up to the next byte boundary.
  void align_with_zeros() {
    while (pending_bits_ != 0) put_bit(false);
  }
  // rbsp_trailing_bits(): a one, then zeros to the boundary.
  void put_trailing_bits() {
    put_bit(true);
    align_with_zeros();
  }

  [[nodiscard]] bool aligned() const { return pending_bits_ == 0; }
  [[nodiscard]] std::size_t bit_count() const { return bytes_.size() * 8 + static_cast<std::size_t>(pending_bits_); }
  // The complete bytes; bits of an unfinished byte are not among them.
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint8_t pending_ = 0;
  int pending_bits_ = 0;
};

namespace video {

// Appends an RBSP as a NAL unit payload: after two zero bytes, a byte of 0
// to 3 gets an emulation prevention byte 0x03 before it, and so does a
// payload's final zero.
inline void append_escaped(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& rbsp) {
  out.reserve(out.size() + rbsp.size() + rbsp.size() / 64 + 4);
  int zeros = 0;
  for (const std::uint8_t byte : rbsp) {
    if (zeros >= 2 && byte <= 3) {
      out.push_back(0x03);
      zeros = 0;
    }
    out.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  if (zeros > 0) out.push_back(0x03);
}

}  // namespace video
}  // namespace selvane::sim
