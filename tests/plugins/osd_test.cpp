// SPDX-License-Identifier: MIT
#include "selvane/plugins/osd.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/gdi_objects.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::FakeEngine;
using selvane::testing::live_gdi_objects;
using selvane::testing::slice;

// The values show place and width in the records: 300 needs two bytes, the digits of 0x01020304
// give the byte order, -2 needs its sign, and the opaque colour has an alpha byte that must not
// survive. Bottom is set before Right, while the engine's rectangle has right first.
OSD::OSDWindowParams window_params() {
  OSD::OSDWindowParams params;
  params.Left = 10;
  params.Top = 20;
  params.Bottom = 200;
  params.Right = 300;
  params.bAutoHide = true;
  params.bRadioMode = false;
  params.Name = u"Volume";
  params.m_Transparency = -2;
  params.m_TransparencyColor = selvane::Colour{0xFFFF00FF};  // opaque magenta
  params.m_ID = 0x01020304;
  return params;
}

// The records of the one OSD_AddWindow call: creation parameters, description.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> added_records(const FakeEngine& fake) {
  const auto calls = fake.calls_to("OSD_AddWindow");
  // EXPECT, since ASSERT cannot be used in a function that returns a value. With no call recorded,
  // at(0) throws, and the test fails without reading past the end.
  EXPECT_EQ(calls.size(), 1u);
  return {calls.at(0).records.at(0), calls.at(0).records.at(1)};
}

// The fields follow each other without padding: 4 + 1 + 5 + 1 = 11 bytes for the creation record,
// and 400 + 400 + 1 + 16 + 4 + 4 + 104 + 4 = 933 for the description. The single byte at 800
// therefore puts the rectangle at the odd offset 801.
TEST(OSDCreate, WritesBothRecordsByteByByte) {
  FakeEngine fake;
  fake.OSD_AddWindow = [](TCreateOSDWindowParams*, TOSDWindowParams*) { return 0x1234u; };

  EXPECT_EQ(OSD::Create(window_params()), 0x1234);

  const auto [creation, description] = added_records(fake);
  ASSERT_EQ(creation.size(), 11u);
  EXPECT_EQ(slice(creation, 0, 4), bytes({0x04, 0x03, 0x02, 0x01}));  // ID
  EXPECT_EQ(creation[4], 0);                                          // bRadioMode
  EXPECT_TRUE(all_zero(creation, 5, 5));                              // reserved
  EXPECT_EQ(creation[10], 1);                                         // bAutoHide

  ASSERT_EQ(description.size(), 933u);
  const auto name = bytes({'V', 0, 'o', 0, 'l', 0, 'u', 0, 'm', 0, 'e', 0, 0, 0});
  EXPECT_EQ(slice(description, 0, 14), name);            // Name
  EXPECT_TRUE(all_zero(description, 14, 400 - 14));      // rest of Name
  EXPECT_EQ(slice(description, 400, 14), name);          // Name2, the same text
  EXPECT_TRUE(all_zero(description, 414, 400 - 14));     // rest of Name2
  EXPECT_EQ(description[800], 1);                        // bFlag
  EXPECT_EQ(slice(description, 801, 16), bytes({10, 0, 0, 0,     // Rect.left
                                                20, 0, 0, 0,     // Rect.top
                                                0x2C, 1, 0, 0,   // Rect.right 300
                                                200, 0, 0, 0}));  // Rect.bottom
  EXPECT_TRUE(all_zero(description, 817, 4));                                // reserved
  EXPECT_EQ(slice(description, 821, 4), bytes({0xFF, 0x00, 0xFF, 0x00}));  // TransparencyColor, alpha cleared
  EXPECT_TRUE(all_zero(description, 825, 104));                              // reserved
  EXPECT_EQ(slice(description, 929, 4), bytes({0xFE, 0xFF, 0xFF, 0xFF}));  // Transparency -2
}

TEST(OSDCreate, NamesAreCutTo199CharactersAndNoneIsEmpty) {
  const struct {
    selvane::Text name;
    std::size_t characters;
  } cases[] = {{std::nullopt, 0}, {std::u16string(), 0}, {std::u16string(199, u'n'), 199},
               {std::u16string(250, u'n'), 199}};
  for (const auto& c : cases) {
    // A new fake for each name, because added_records expects exactly one OSD_AddWindow call.
    FakeEngine fake;
    auto params = window_params();
    params.Name = c.name;
    OSD::Create(params);
    const auto description = added_records(fake).second;
    for (const std::size_t field : {std::size_t{0}, std::size_t{400}}) {
      for (std::size_t i = 0; i < c.characters; ++i) ASSERT_EQ(slice(description, field + 2 * i, 2), bytes({'n', 0}));
      // For 199 characters this leaves 400 - 398 = 2 bytes, the terminator; for no name and for an
      // empty one it covers the whole field.
      EXPECT_TRUE(all_zero(description, field + 2 * c.characters, 400 - 2 * c.characters)) << c.characters;
    }
  }
}

// 2147487744 is 0x80001000, which a signed 32-bit value would turn into -2147479552. Create must
// widen the handle without sign, and the other calls must narrow the id back to the same bits.
TEST(OSDWindows, IdsCarryTheHandleWithoutSign) {
  FakeEngine fake;
  std::uint32_t handle = 2'147'487'744u;  // above 2^31
  fake.OSD_AddWindow = [&](TCreateOSDWindowParams*, TOSDWindowParams*) { return handle; };
  const std::int64_t id = OSD::Create(window_params());
  EXPECT_EQ(id, 2'147'487'744);
  handle = 0;  // the engine made no window
  EXPECT_EQ(OSD::Create(window_params()), 0);

  std::vector<std::pair<std::string, std::uint32_t>> seen;
  fake.OSD_Window_Show = [&](std::uint32_t w) { seen.emplace_back("show", w); };
  fake.OSD_Window_Hide = [&](std::uint32_t w) { seen.emplace_back("hide", w); };
  fake.OSD_DeleteWindow = [&](std::uint32_t w) { seen.emplace_back("delete", w); };
  // Show with false becomes a hide, and Destroy hides the window before it deletes it, which is
  // why two hides stand in a row below.
  OSD::Show(id, true);
  OSD::Show(id, false);
  OSD::Destroy(id);
  OSD::Show(0x1'0000'0005, true);  // the low 32 bits go, unchecked
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::uint32_t>>{
                      {"show", 2'147'487'744u}, {"hide", 2'147'487'744u},
                      {"hide", 2'147'487'744u}, {"delete", 2'147'487'744u}, {"show", 5u}}));
}

// The negative time and the negative count would not survive clamping to 0, so they show that the
// values go through as given.
TEST(OSDSettings, PassThroughUnchanged) {
  FakeEngine fake;
  std::vector<std::pair<int, std::int32_t>> settings;
  fake.OSD_SetSettings = [&](std::uint8_t enable, std::int32_t time) { settings.emplace_back(enable, time); };
  fake.OSD_Canvas_GetMaxWindowCount = [] { return -3; };
  OSD::SetSettings(true, 5000);
  OSD::SetSettings(false, -1);
  EXPECT_EQ(settings, (std::vector<std::pair<int, std::int32_t>>{{1, 5000}, {0, -1}}));
  EXPECT_EQ(OSD::GetMaxWindowCount(), -3);
}

// What the engine sees of the source DC during its block copy.
struct blit {
  std::uint32_t window = 0;
  // Starts at -1 because 0 is the right answer for x, y and both source positions; a block copy
  // that never came must not look like one at the origin.
  std::int32_t x = -1, y = -1, width = -1, height = -1, source_x = -1, source_y = -1;
  std::uint32_t rop = 0;
  HDC dc = nullptr;
  HGDIOBJ bitmap = nullptr;
  BITMAP info{};
  std::vector<std::uint32_t> pixels;
};

TEST(OSDDraw, HandsTheEngineTheWholeBitmapInAMemoryDC) {
  FakeEngine fake;
  blit seen;
  fake.OSD_Canvas_BitBlt = [&](std::uint32_t window, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::int32_t h, HDC dc, std::int32_t sx, std::int32_t sy, std::uint32_t rop) {
    // Everything is read while the block copy runs, since the DC and its bitmap last no longer
    // than Draw. The two handles are kept to ask afterwards whether they are gone.
    seen = blit{window, x, y, w, h, sx, sy, rop, dc, GetCurrentObject(dc, OBJ_BITMAP), {}, {}};
    // GetObjectW returns the number of bytes it filled in, and bmBits is set for a DIB section but
    // null for an ordinary bitmap. Rows of 32-bit pixels have no padding, so w * h values in
    // sequence are the whole picture.
    if (GetObjectW(seen.bitmap, sizeof seen.info, &seen.info) == static_cast<int>(sizeof seen.info) &&
        seen.info.bmBits != nullptr) {
      const auto* first = static_cast<const std::uint32_t*>(seen.info.bmBits);
      seen.pixels.assign(first, first + w * h);
    }
    return std::uint8_t{0};  // not used
  };
  // The alpha values run from 0 to 0xFF and the colours are not scaled by them, so a copy that
  // multiplied alpha in or forced it to one value would not match.
  const selvane::Bitmap gr{3, 2, {0x80112233, 0xFF445566, 0x00778899, 0x01000000, 0xFFFFFFFF, 0x7F00FF00}};

  OSD::Draw(2'147'487'744, gr);

  EXPECT_EQ(fake.call_names(),
            (std::vector<std::string>{"OSD_Canvas_BeginDraw", "OSD_Canvas_BitBlt", "OSD_Canvas_EndDraw"}));
  EXPECT_EQ(seen.window, 2'147'487'744u);
  EXPECT_EQ((std::vector<std::int32_t>{seen.x, seen.y, seen.width, seen.height, seen.source_x, seen.source_y}),
            (std::vector<std::int32_t>{0, 0, 3, 2, 0, 0}));
  EXPECT_EQ(seen.rop, 0x00CC0020u);  // SRCCOPY
  ASSERT_NE(seen.dc, nullptr);
  EXPECT_EQ(seen.info.bmWidth, 3);
  EXPECT_EQ(seen.info.bmHeight, 2);
  EXPECT_EQ(seen.info.bmBitsPixel, 32);
  EXPECT_EQ(seen.pixels, gr.pixels);  // top row first, alpha kept
  // Both objects are gone once Draw returns.
  EXPECT_EQ(GetObjectType(seen.dc), 0u);
  EXPECT_EQ(GetObjectType(seen.bitmap), 0u);
}

TEST(OSDDraw, RepeatedDrawingLeavesNoGdiObjectsBehind) {
  FakeEngine fake;
  const selvane::Bitmap gr{16, 16, std::vector<std::uint32_t>(256, 0xFF102030)};
  OSD::Draw(1, gr);  // anything made once per process is made now
  const std::size_t before = live_gdi_objects();
  // One object lost per Draw would raise the count by 200.
  for (int i = 0; i < 200; ++i) OSD::Draw(1, gr);
  EXPECT_EQ(live_gdi_objects(), before);
  EXPECT_EQ(fake.calls_to("OSD_Canvas_BitBlt").size(), 201u);
}

TEST(OSDDraw, ABitmapWithoutPixelsDrawsNothing) {
  FakeEngine fake;
  const std::size_t before = live_gdi_objects();
  // Matching the pixel count is not enough: 2 by 0 needs no pixels and has none, and -1 times -1
  // is 1, the number of pixels given. Such sizes must be refused as well, before
  // OSD_Canvas_BeginDraw, since the list of calls has to stay empty.
  const selvane::Bitmap cases[] = {
      {0, 0, {}},
      {2, 0, {}},
      {-1, -1, {0xFF000000}},
      {2, 2, {0xFF000000, 0xFF000000, 0xFF000000}},  // one pixel short
      {1, 1, {0xFF000000, 0xFF000000}},              // one too many
  };
  for (const auto& gr : cases) OSD::Draw(7, gr);
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(live_gdi_objects(), before);
}

}  // namespace
}  // namespace SelvaneEngine
