// SPDX-License-Identifier: MIT
#include "selvane/core/packed.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace selvane::packed {
namespace {

#pragma pack(push, 1)
struct OddRecord {
  std::uint8_t flag;
  wide_text<4> name;  // starts at offset 1
  ansi_text<4> code;
  std::uint8_t after;
};
#pragma pack(pop)
static_assert(sizeof(OddRecord) == 14);
static_assert(alignof(wide_text<4>) == 1);

TEST(PackedText, ReadsUpToTheFirstZeroAndNeverPastTheField) {
  std::array<std::uint8_t, sizeof(OddRecord)> bytes = {
      0x01,                                            // flag
      'a', 0x00, 0xAC, 0x20, 0x00, 0x00, 'z', 0x00,    // name: "a€", 0, "z"
      'd', 'e', 'u', 0x00,                             // code: "deu"
      0x7F,                                            // after
  };
  OddRecord rec;
  std::memcpy(&rec, bytes.data(), sizeof rec);
  EXPECT_EQ(rec.name.read(), u"a\u20AC");
  EXPECT_EQ(rec.code.read(), "deu");

  // Without a terminator the field is read to its end, not into `after`.
  const std::uint8_t full[] = {'w', 0, 'x', 0, 'y', 0, 'z', 0};
  std::memcpy(&rec.name, full, sizeof full);
  const char ansi_full[] = {'a', 'b', 'c', 'd'};
  std::memcpy(&rec.code, ansi_full, sizeof ansi_full);
  EXPECT_EQ(rec.name.read(), u"wxyz");
  EXPECT_EQ(rec.code.read(), "abcd");
}

// The length is found four units at a time; units with a zero byte or a
// top bit set must not pass for the terminator, wherever it lies.
TEST(PackedText, LengthStopsAtTheFirstZeroUnitOnly) {
  const char16_t lookalikes[] = {0x0100, 0x8000, 0x0001, 0xFFFF, 0x8080};
  wide_text<9> field;
  for (std::size_t zero = 0; zero <= 9; ++zero) {
    for (const char16_t unit : lookalikes) {
      std::memset(field.bytes, 0x11, sizeof field.bytes);  // units 0x1111 after the zero
      for (std::size_t i = 0; i < zero; ++i) {
        field.bytes[i * 2] = static_cast<std::uint8_t>(unit & 0xFF);
        field.bytes[i * 2 + 1] = static_cast<std::uint8_t>(unit >> 8);
      }
      if (zero < 9) field.bytes[zero * 2] = field.bytes[zero * 2 + 1] = 0;
      EXPECT_EQ(field.length(), zero) << "unit " << static_cast<int>(unit) << ", zero at " << zero;
      EXPECT_EQ(field.read(), std::u16string(zero, unit));
    }
  }
}

TEST(PackedText, WritesAtMostCapacityLessOneAndZeroesTheRest) {
  OddRecord rec;
  std::memset(&rec, 0xEE, sizeof rec);
  rec.name.write(u"abcdef");
  rec.code.write("abcdef");
  const std::uint8_t expected_name[] = {'a', 0, 'b', 0, 'c', 0, 0, 0};
  EXPECT_EQ(std::memcmp(&rec.name, expected_name, sizeof expected_name), 0);
  EXPECT_EQ(std::memcmp(&rec.code, "abc\0", 4), 0);
  EXPECT_EQ(rec.flag, 0xEE);
  EXPECT_EQ(rec.after, 0xEE);

  // A cut that would split a surrogate pair drops the pair.
  rec.name.write(u"ab\U0001F4FA");
  EXPECT_EQ(rec.name.read(), u"ab");

  rec.name.write(Text{});  // no text is the empty text
  EXPECT_EQ(rec.name.read(), u"");
}

TEST(PackedClear, ClearsExactlyTheRangeForEveryLengthAndStart) {
  // Every length from none to past two 16-byte steps, at an odd and an even
  // start: the overlapping last stores must stay inside the range.
  for (std::size_t start : {std::size_t{1}, std::size_t{4}}) {
    for (std::size_t count = 0; count <= 40; ++count) {
      std::array<unsigned char, 48> area;
      for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<unsigned char>(0x80 + i);
      clear_bytes(area.data() + start, count);
      for (std::size_t i = 0; i < area.size(); ++i) {
        const bool inside = i >= start && i < start + count;
        EXPECT_EQ(area[i], inside ? 0 : 0x80 + i) << "start " << start << " count " << count << " byte " << i;
      }
    }
  }
}

TEST(PackedCopy, CopiesExactlyTheRangeForEveryLengthAndStart) {
  // As for clearing: the overlapping last moves take nothing from outside
  // the source and put nothing outside the range.
  std::array<unsigned char, 48> source;
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(0x10 + i);
  for (std::size_t start : {std::size_t{1}, std::size_t{4}}) {
    for (std::size_t count = 0; count <= 40; ++count) {
      std::array<unsigned char, 48> area;
      for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<unsigned char>(0x80 + i);
      copy_bytes(area.data() + start, source.data() + 3, count);
      for (std::size_t i = 0; i < area.size(); ++i) {
        const bool inside = i >= start && i < start + count;
        EXPECT_EQ(area[i], inside ? source[3 + i - start] : 0x80 + i)
            << "start " << start << " count " << count << " byte " << i;
      }
    }
  }
}

TEST(PackedBool, NonZeroReadsTrue) {
  EXPECT_EQ(to_bool8(true), 1);
  EXPECT_EQ(to_bool8(false), 0);
  EXPECT_TRUE(from_bool8(2));
  EXPECT_TRUE(from_bool8(0xFF));
  EXPECT_FALSE(from_bool8(0));
}

TEST(PackedRead, ShortRangeGivesTheFallback) {
  const std::uint8_t bytes[] = {0x02, 0x01, 0x00, 0x00, 0x05};
  EXPECT_EQ(read_or<std::int32_t>(bytes, sizeof bytes, 0, -1), 258);
  EXPECT_EQ(read_or<std::int32_t>(bytes, sizeof bytes, 1, -1), 0x05000001);
  EXPECT_EQ(read_or<std::int32_t>(bytes, sizeof bytes, 2, -1), -1);
  EXPECT_EQ(read_or<std::int32_t>(bytes, sizeof bytes, 99, -1), -1);
  EXPECT_EQ(read_or<std::int32_t>(nullptr, 8, 0, -1), -1);
}

}  // namespace
}  // namespace selvane::packed
