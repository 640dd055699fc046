// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "selvane/plugins/ci.hpp"
#include "tests/support/bytes.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::put;
using selvane::testing::put_utf16;

// The entries start at 1554 and take 512 bytes each: 1554 + 50 * 512 = 27154, where the 4-byte
// ItemCount ends the record.
constexpr std::size_t menu_size = 27158;

// Exactly the record's bytes, so a read past it would leave the buffer.
std::vector<std::uint8_t> menu_record(std::int32_t item_count) {
  std::vector<std::uint8_t> rec(menu_size, 0);
  put(rec, 27154, static_cast<std::uint32_t>(item_count), 4);  // ItemCount
  return rec;
}

CIMenu read(const std::vector<std::uint8_t>& rec) {
  return CIMenu(reinterpret_cast<const SCIMenu*>(rec.data()));
}

TEST(CIMenuRecord, ReadsTextsAndEntriesAtTheirOffsets) {
  auto rec = menu_record(3);
  put(rec, 0, 0xFFFFFFFF, 4);                // not read
  put(rec, 17, 2, 1);                        // bIsMenu: any value but 0
  put_utf16(rec, 18, u"Conax");              // Header
  put_utf16(rec, 530, u"Main menu");         // SubHeader
  put_utf16(rec, 1042, u"Press OK");         // ButtomLine
  put_utf16(rec, 1554, u"Subscription");     // Items[0]
  put_utf16(rec, 1554 + 512, u"");           // Items[1], empty
  put_utf16(rec, 1554 + 1024, u"PIN");       // Items[2]
  put_utf16(rec, 1554 + 1536, u"not valid");  // Items[3], past ItemCount

  const CIMenu menu = read(rec);

  EXPECT_TRUE(menu.m_bIsMenu);
  EXPECT_EQ(menu.m_Header, u"Conax");
  EXPECT_EQ(menu.m_SubHeader, u"Main menu");
  EXPECT_EQ(menu.m_ButtomLine, u"Press OK");
  EXPECT_EQ(menu.m_Items, (std::vector<std::u16string>{u"Subscription", u"", u"PIN"}));
}

TEST(CIMenuRecord, TextsEndAtTheirRoom) {
  auto rec = menu_record(50);
  // 256 units fill bytes 18 to 529, so a reader that waits for a terminator would run on into the
  // "s" at 530.
  put_utf16(rec, 18, std::u16string(256, u'h'));    // Header, no terminator
  put_utf16(rec, 530, u"s");                        // SubHeader follows at once
  // This entry ends at 27154, right before ItemCount, whose nonzero 50 would be read as one more
  // character.
  put_utf16(rec, 1554 + 49 * 512, std::u16string(256, u'z'));  // last entry, no terminator
  const CIMenu menu = read(rec);
  EXPECT_FALSE(menu.m_bIsMenu);
  EXPECT_EQ(menu.m_Header, std::u16string(256, u'h'));
  EXPECT_EQ(menu.m_SubHeader, u"s");
  ASSERT_EQ(menu.m_Items.size(), 50u);
  EXPECT_EQ(menu.m_Items[49], std::u16string(256, u'z'));
}

TEST(CIMenuRecord, ItemCountIsClampedToTheRecord) {
  // Negative counts give no items, and counts above 50 give the 50 entries the record has room
  // for.
  const struct {
    std::int32_t count;
    std::size_t items;
  } cases[] = {{0, 0}, {-1, 0}, {INT_MIN, 0}, {1, 1}, {50, 50}, {51, 50}, {INT_MAX, 50}};
  for (const auto& c : cases) {
    auto rec = menu_record(c.count);
    EXPECT_EQ(read(rec).m_Items.size(), c.items) << c.count;
  }
}

}  // namespace
}  // namespace SelvaneEngine
