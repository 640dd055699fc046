// SPDX-License-Identifier: MIT
#include "selvane/media/debug.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "selvane/engine/engine.hpp"
#include "selvane/model/language_id.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/test_window.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::FakeEngine;
using selvane::testing::fill_record;
using selvane::testing::put_le;
using selvane::testing::put_utf16;

// The fake's hooks are replaced for each case, so what SetParams sends and what GetParams reads
// back are checked against the same row. A switch that is on must go out as exactly 1, yet comes
// back here as 2.
TEST(DebugSwitches, PassInOrderAndComeBackAsBooleans) {
  FakeEngine fake;
  // Each switch on alone, so that two switches that trade places show.
  const struct {
    bool mpeg2, scanner, plugins;
    std::vector<int> bytes;
  } cases[] = {{true, false, false, {1, 0, 0}}, {false, true, false, {0, 1, 0}}, {false, false, true, {0, 0, 1}}};
  for (const auto& c : cases) {
    std::vector<int> set;
    fake.Debug_SetParams = [&](std::uint8_t a, std::uint8_t b, std::uint8_t d) { set = {a, b, d}; };
    fake.Debug_GetParams = [&](std::uint8_t* mpeg2, std::uint8_t* scanner, std::uint8_t* plugins) {
      *mpeg2 = static_cast<std::uint8_t>(c.bytes[0] * 2);  // any non-zero byte is true
      *scanner = static_cast<std::uint8_t>(c.bytes[1] * 2);
      *plugins = static_cast<std::uint8_t>(c.bytes[2] * 2);
    };
    Debug::SetParams(c.mpeg2, c.scanner, c.plugins);
    EXPECT_EQ(set, c.bytes);
    // Each local starts as the opposite of what its case expects, so a place that GetParams leaves
    // unwritten fails the comparison instead of passing by chance.
    bool mpeg2 = !c.mpeg2, scanner = !c.scanner, plugins = !c.plugins;
    Debug::GetParams(&mpeg2, &scanner, &plugins);
    EXPECT_EQ((std::vector<bool>{mpeg2, scanner, plugins}), (std::vector<bool>{c.mpeg2, c.scanner, c.plugins}));
  }

  // With places left out, the one given is still filled.
  fake.Debug_GetParams = [](std::uint8_t* mpeg2, std::uint8_t* scanner, std::uint8_t* plugins) {
    *mpeg2 = 1;
    *scanner = 1;
    *plugins = 1;
  };
  bool plugins = false;
  // The fake writes through all three pointers without a check, so the caller's null places must
  // not be handed to it as they are.
  Debug::GetParams(nullptr, nullptr, &plugins);
  EXPECT_TRUE(plugins);

  std::uint8_t analysis = 9;
  fake.Debug_EnableMediaAnalysis = [&](std::uint8_t on) { analysis = on; };
  Debug::EnableMediaAnalysis(false);
  EXPECT_EQ(analysis, 0);
}

// The fields lie end to end: 8 plus 10 units of 2 bytes is 28, where Ratio starts, and 476 plus
// 200 units is 876, where WidthAfterCut starts. A text that fills its field has no zero of its
// own, so the reader must stop at the field's length.
TEST(DebugProperties, ReadsEveryFieldAndNoTextPastItsRoom) {
  FakeEngine fake;
  std::vector<std::uint8_t> rec(884, 0);
  put_le<std::int32_t>(rec, 0, 720);                       // Width
  put_le<std::int32_t>(rec, 4, 576);                       // Height
  // A reader that went on to the next zero would give "25.000000016:9" here.
  put_utf16(rec, 8, u"25.0000000");                       // FrameRate: all 10 units, no zero
  put_utf16(rec, 28, u"16:9");                            // Ratio, right after it
  put_le<std::int32_t>(rec, 68, 4'500'000);                // VideoBitrate
  put_le<std::int32_t>(rec, 72, -1);                       // AudioBitrare
  put_utf16(rec, 76, u"MPEG-1 Layer II");                 // AudioFormat
  put_utf16(rec, 476, std::u16string(200, u'r'));         // RenderMode: all 200 units
  put_le<std::int32_t>(rec, 876, 704);                     // WidthAfterCut
  put_le<std::int32_t>(rec, 880, 560);                     // HeightAfterCut
  fake.Debug_GetMediaProperties = [&](TMediaProperties2* r) { fill_record(r, rec); };

  const CMediaProperties p = Debug::GetMediaProperties();
  EXPECT_EQ(p.m_Width, 720);
  EXPECT_EQ(p.m_Height, 576);
  EXPECT_EQ(p.m_FrameRate, u"25.0000000");
  EXPECT_EQ(p.m_Ratio, u"16:9");
  EXPECT_EQ(p.m_VideoBitrate, 4'500'000);
  EXPECT_EQ(p.m_AudioBitrare, -1);
  EXPECT_EQ(p.m_AudioFormat, u"MPEG-1 Layer II");
  EXPECT_EQ(p.m_RenderMode, std::u16string(200, u'r'));
  EXPECT_EQ(p.m_WidthAfterCut, 704);
  EXPECT_EQ(p.m_HeightAfterCut, 560);
}

TEST(DebugFilters, TagsKeepTheirLowHalfSignExtended) {
  FakeEngine fake;
  // The low 32 bits are kept and read as signed: 2^32 + 5 gives 5, 0xFFFFFFFF gives -1, 0x7FFFFFFF
  // stays positive, and -2 survives because its low half is 0xFFFFFFFE.
  const std::int64_t tags[] = {(1LL << 32) + 5, 0xFFFFFFFFLL, 0x7FFFFFFFLL, -2};
  std::int32_t capacity = 0;
  fake.Debug_GetFilterList = [&](TStringItem* items, std::int32_t room) {
    capacity = room;
    for (std::size_t i = 0; i < 4; ++i) {
      // One item is 400 bytes of text, room for 200 units, and then the 8-byte tag.
      std::vector<std::uint8_t> item(408, 0);
      put_utf16(item, 0, u"Filter " + std::u16string(1, static_cast<char16_t>(u'A' + i)));  // Text
      put_le<std::int64_t>(item, 400, tags[i]);                                              // Tag
      fill_record(&items[i], item);
    }
    return 4;
  };
  const auto filters = Debug::GetFilterList();
  EXPECT_EQ(capacity, 50);
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[0]->m_Name, u"Filter A");
  EXPECT_EQ(filters[0]->m_Tag, 5);
  EXPECT_EQ(filters[1]->m_Tag, -1);
  EXPECT_EQ(filters[2]->m_Tag, 0x7FFFFFFF);
  EXPECT_EQ(filters[3]->m_Tag, -2);
  EXPECT_EQ(filters[3]->m_Name, u"Filter D");
}

TEST(DebugFilters, CountsAreClampedToTheRoom) {
  for (const auto& [count, expected] : {std::pair{0, 0u}, {-1, 0u}, {80, 50u}}) {
    FakeEngine fake;
    // The fake writes no items, so the size follows from the count alone: -1 gives an empty list
    // and 80 is cut to 50. The init capture makes a plain copy, since a structured binding cannot
    // be captured by name before C++20.
    fake.Debug_GetFilterList = [count = count](TStringItem*, std::int32_t) { return count; };
    EXPECT_EQ(Debug::GetFilterList().size(), expected) << count;
  }
}

TEST(DebugWindows, CountAsEngineWindowsWhileOpen) {
  FakeEngine fake;
  std::vector<bool> shown;
  // Runs inside the fake engine's callbacks, so it records the answer while a window is open, not
  // after the call has returned.
  const auto note = [&] { shown.push_back(Engine::IsEngineWindowsShow()); };
  void* value = nullptr;
  HWND owner = nullptr;
  fake.Debug_ShowFilterPropertyDlg = [&](void* filter, HWND window) {
    note();
    value = filter;
    owner = window;
  };
  fake.Debug_ShowPluginsMenuIDs = note;
  fake.Debug_ShowFilerManagerTree = [&] {
    note();
    throw std::runtime_error("engine window failed");
  };
  const selvane::testing::TestWindow owner_window;  // a real window: the call log copies what handles point to on win32
  const selvane::HostWindow parent{owner_window.handle()};

  // The value must arrive as a pointer with every bit set; on a 64-bit build, a 32-bit -1 widened
  // without its sign would be 4294967295 instead.
  Debug::ShowFilterPropertyDlg(-1, &parent);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(value), -1);
  EXPECT_EQ(owner, parent.handle);
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  // owner still holds the window of the call before, so the null checked next shows that a missing
  // parent is passed on as a null handle.
  Debug::ShowFilterPropertyDlg(7, nullptr);
  EXPECT_EQ(owner, nullptr);
  Debug::ShowPluginsMenuIDs();
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  EXPECT_THROW(Debug::ShowFilerManagerTree(), std::runtime_error);
  EXPECT_FALSE(Engine::IsEngineWindowsShow());  // the count came down all the same
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true}));
}

}  // namespace
}  // namespace SelvaneEngine
