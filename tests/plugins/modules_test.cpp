// SPDX-License-Identifier: MIT
#include "selvane/plugins/modules.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/plugins/modules_internals.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::FakeEngine;
using selvane::testing::put;
using selvane::testing::put_utf16;
using selvane::testing::record_from;
using selvane::testing::slice;
using CodePage = Modules::ETeletextCodePage;

// Two names of 200 UTF-16 units take 800 bytes, then come two 4-byte versions, 4 unread bytes, two
// flag bytes and 4 bytes of Flags: 800 + 8 + 4 + 2 + 4 = 818. Flags starts at 814, so these
// offsets hold just while the record has no padding.
constexpr std::size_t record_size = 818;

// A module record as an engine would fill it.
std::vector<std::uint8_t> engine_record(std::u16string_view name, std::uint32_t flags) {
  // Starting from zeros ends each name that is shorter than its 200 units. The pattern at 808 is
  // not zero, so a test that reads this record and writes it back can tell a copied field from a
  // cleared one.
  std::vector<std::uint8_t> rec(record_size, 0);
  put_utf16(rec, 0, name);                      // Name
  put_utf16(rec, 400, u"epg.dll");              // FileName
  put(rec, 800, 300, 4);                        // Version
  put(rec, 804, 0xFFFFFFFF, 4);                 // ApiVersion -1
  put(rec, 808, 0xA5A5A5A5, 4);                 // not read
  rec[812] = 2;                                 // bEnabled, any value but 0
  rec[813] = 0;                                 // bHaveOSD2
  put(rec, 814, flags, 4);                      // Flags
  return rec;
}

// Lays `records` out as the engine fills the room it was given.
void fill(TModuleInfo2* room, const std::vector<std::vector<std::uint8_t>>& records) {
  // Goes by bytes, because the tests hold records as raw vectors; record i lands at i * 818. The
  // caller must pass no more records than the room holds.
  for (std::size_t i = 0; i < records.size(); ++i)
    std::memcpy(reinterpret_cast<unsigned char*>(room) + i * record_size, records[i].data(), record_size);
}

std::shared_ptr<CModuleInfo> module_named(std::u16string name, bool enabled) {
  auto module = std::make_shared<CModuleInfo>(nullptr);
  module->m_Name = std::move(name);
  module->m_bEnabled = enabled;
  return module;
}

// The teletext parser's callers are library state: every test starts at 0.
class ModulesTest : public ::testing::Test {
 protected:
  // Reset on both sides of a test: a test may end with callers still counted, as the code page
  // test does with 2, and the counter outlives the fixture object.
  void SetUp() override { selvane::detail::modules_internals::teletext_enable_counter() = 0; }
  void TearDown() override { selvane::detail::modules_internals::teletext_enable_counter() = 0; }
  FakeEngine fake;
};

// The values catch a read that is too narrow: omega (0x03A9) needs both bytes of its unit, 300
// does not fit in one byte, and 0xFFFFFFFF must come back as the signed -1. bEnabled holds 2, so a
// comparison with 1 would fail.
TEST(ModuleRecord, ReadsEveryField) {
  const auto rec = record_from<TModuleInfo2>(engine_record(u"EPG \u03A9", 0x100));
  const CModuleInfo module(&rec);
  EXPECT_EQ(module.m_Name, u"EPG \u03A9");
  EXPECT_EQ(module.m_FileName, u"epg.dll");
  EXPECT_EQ(module.m_Version, 300);
  EXPECT_EQ(module.m_ApiVersion, -1);
  EXPECT_TRUE(module.m_bEnabled);
  EXPECT_FALSE(module.m_bHaveOSD2);
  EXPECT_FALSE(module.m_bStarted);  // not in the record
  EXPECT_TRUE(module.m_bHaveDialog);
}

// 0xFF sets each bit below bit 8 and 0xFFFFFEFF each bit except it, so neither a check for "not 0"
// nor one for "at least 0x100" passes all the cases.
TEST(ModuleRecord, OnlyBit8OfFlagsMeansADialog) {
  const struct {
    std::uint32_t flags;
    bool dialog;
  } cases[] = {{0x100, true}, {0xFF, false}, {0, false}, {0xFFFFFEFF, false}, {0xFFFFFFFF, true}};
  for (const auto& c : cases) {
    const auto rec = record_from<TModuleInfo2>(engine_record(u"m", c.flags));
    EXPECT_EQ(CModuleInfo(&rec).m_bHaveDialog, c.dialog) << std::hex << c.flags;
  }
}

TEST(ModuleRecord, AFullNameStopsAtItsField) {
  // The 200 units fill bytes 0 to 399, right up to FileName at 400. A reader that looked for a
  // zero without a limit would return the name with "epg.dll" joined to it.
  auto raw = engine_record(std::u16string(200, u'n'), 0);  // Name without a terminator
  const auto rec = record_from<TModuleInfo2>(raw);
  const CModuleInfo module(&rec);
  EXPECT_EQ(module.m_Name, std::u16string(200, u'n'));
  EXPECT_EQ(module.m_FileName, u"epg.dll");
}

TEST(ModuleRecord, WritesTheFieldsAndZeroesTheRest) {
  // The source has every bit of Flags set and a pattern at 808, so zeros in the output show that
  // ToEngineFormat writes neither back, although m_bHaveDialog is true in the module.
  const auto read = record_from<TModuleInfo2>(engine_record(u"EPG", 0xFFFFFFFF));
  CModuleInfo module(&read);
  module.m_FileName = std::u16string(250, u'f');
  module.m_bEnabled = false;
  module.m_bHaveOSD2 = true;

  TModuleInfo2 rec{};
  module.ToEngineFormat(&rec);
  const auto out = bytes_of(rec);

  EXPECT_EQ(slice(out, 0, 8), bytes({'E', 0, 'P', 0, 'G', 0, 0, 0}));  // Name
  EXPECT_TRUE(all_zero(out, 8, 400 - 8));                               // rest of Name
  // The 250 characters are cut to 199, which take bytes 400 to 797; the last unit, at 798, stays
  // free for the terminator.
  for (std::size_t i = 0; i < 199; ++i) ASSERT_EQ(slice(out, 400 + 2 * i, 2), bytes({'f', 0})) << i;
  EXPECT_EQ(slice(out, 798, 2), bytes({0, 0}));                   // FileName: 199 characters, terminator
  EXPECT_EQ(slice(out, 800, 4), bytes({0x2C, 0x01, 0, 0}));       // Version 300
  EXPECT_EQ(slice(out, 804, 4), bytes({0xFF, 0xFF, 0xFF, 0xFF}));  // ApiVersion -1
  EXPECT_TRUE(all_zero(out, 808, 4));                             // not read: zero
  EXPECT_EQ(out[812], 0);                                         // bEnabled
  EXPECT_EQ(out[813], 1);                                         // bHaveOSD2
  EXPECT_TRUE(all_zero(out, 814, 4));                             // Flags: zero
}

// The answer is held between 0 and the room's 50 records: a negative count gives an empty list,
// and 51 or INT_MAX gives 50. The fake fills three records whatever it answers, so names are
// compared just for the answer 3.
TEST_F(ModulesTest, GetListReadsNoMoreThanTheEngineFilledOrTheRoomHolds) {
  const struct {
    std::int32_t answer;
    std::size_t modules;
  } cases[] = {{0, 0}, {-1, 0}, {INT_MIN, 0}, {3, 3}, {50, 50}, {51, 50}, {INT_MAX, 50}};
  for (const auto& c : cases) {
    std::vector<int> flags;
    fake.ModuleList_GetList = [&](TModuleInfo2* room, std::uint8_t only_loaded) {
      flags.push_back(only_loaded);
      fill(room, {engine_record(u"first", 0), engine_record(u"second", 0), engine_record(u"third", 0)});
      return c.answer;
    };
    const auto modules = Modules::GetList(true);
    ASSERT_EQ(modules.size(), c.modules) << c.answer;
    EXPECT_EQ(flags, (std::vector<int>{1}));
    if (c.modules == 3) {
      EXPECT_EQ(modules[0]->m_Name, u"first");
      EXPECT_EQ(modules[1]->m_Name, u"second");
      EXPECT_EQ(modules[2]->m_Name, u"third");
    }
  }
  // Answers 1 just when the flag arrives as 0, so a list of one module proves that false reached
  // the engine.
  fake.ModuleList_GetList = [&](TModuleInfo2*, std::uint8_t only_loaded) { return only_loaded == 0 ? 1 : 0; };
  EXPECT_EQ(Modules::GetList(false).size(), 1u);
}

TEST_F(ModulesTest, UpdateEnabledModulesHandsBackAtMostFiftyInOrder) {
  std::vector<std::vector<std::uint8_t>> seen;
  std::int32_t seen_count = -1;
  fake.ModuleList_UpdateEnabledModules = [&](TModuleInfo2* records, std::int32_t count) {
    seen_count = count;
    seen.clear();
    const auto* raw = reinterpret_cast<const unsigned char*>(records);
    for (std::int32_t i = 0; i < count; ++i)
      seen.emplace_back(raw + i * record_size, raw + (i + 1) * record_size);
  };

  Modules::UpdateEnabledModules({module_named(u"a", true), nullptr, module_named(u"b", false)});
  ASSERT_EQ(seen_count, 2);  // a null entry is left out
  EXPECT_EQ(slice(seen[0], 0, 4), bytes({'a', 0, 0, 0}));  // Name
  EXPECT_EQ(seen[0][812], 1);                               // bEnabled
  EXPECT_EQ(slice(seen[1], 0, 4), bytes({'b', 0, 0, 0}));
  EXPECT_EQ(seen[1][812], 0);

  std::vector<std::shared_ptr<CModuleInfo>> many;
  // Each name is one character, 'A' + i, so a record shows which module it came from. The fiftieth
  // is 'A' + 49 = 114, the letter r, and the last ten modules are dropped.
  for (int i = 0; i < 60; ++i) many.push_back(module_named(std::u16string(1, static_cast<char16_t>(u'A' + i)), true));
  Modules::UpdateEnabledModules(many);
  ASSERT_EQ(seen_count, 50);
  EXPECT_EQ(slice(seen[49], 0, 4), bytes({'A' + 49, 0, 0, 0}));  // the fiftieth

  // An empty list still makes the call, which is how the count goes from 50 to 0.
  Modules::UpdateEnabledModules({});
  EXPECT_EQ(seen_count, 0);
}

// The handler runs inside ShowDialog, so it can sample IsEngineWindowsShow while the dialog would
// be open. The state must be true there and false again after both calls, including the one that
// returned false.
TEST_F(ModulesTest, ShowDialogCountsAsAnEngineWindowWhileOpen) {
  std::vector<bool> shown_while_open;
  fake.ModuleList_ShowDialog = [&](TModuleInfo2*) {
    shown_while_open.push_back(Engine::IsEngineWindowsShow());
    return std::uint8_t{1};
  };
  EXPECT_TRUE(Modules::ShowDialog(module_named(u"EPG", true)));
  fake.ModuleList_ShowDialog = nullptr;
  EXPECT_FALSE(Modules::ShowDialog(module_named(u"EPG", true)));
  EXPECT_EQ(shown_while_open, (std::vector<bool>{true}));
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  const auto rec = fake.calls_to("ModuleList_ShowDialog").at(0).records.at(0);
  ASSERT_EQ(rec.size(), record_size);
  EXPECT_EQ(slice(rec, 0, 8), bytes({'E', 0, 'P', 0, 'G', 0, 0, 0}));  // Name
  EXPECT_EQ(rec[812], 1);                                               // bEnabled
}

TEST_F(ModulesTest, FindModuleByClassGivesNoneOnFalse) {
  std::vector<std::int32_t> classes;
  bool found = false;
  // The record is filled whatever the answer, so the null result for Scheduler must come from the
  // answer 0 and not from a blank record.
  fake.ModuleList_FindModuleByClass = [&](std::int32_t cl, TModuleInfo2* rec) {
    classes.push_back(cl);
    fill(rec, {engine_record(u"Teletext", 0x100)});
    return std::uint8_t{found};
  };
  EXPECT_EQ(Modules::FindModuleByClass(Modules::EModuleClass::Scheduler), nullptr);
  found = true;
  const auto module = Modules::FindModuleByClass(Modules::EModuleClass::Teletext);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->m_Name, u"Teletext");
  EXPECT_TRUE(module->m_bHaveDialog);
  EXPECT_EQ(classes, (std::vector<std::int32_t>{5, 2}));
}

TEST_F(ModulesTest, SendCommandPassesNoTextAsANullPointer) {
  std::vector<std::pair<std::optional<std::u16string>, std::optional<std::u16string>>> seen;
  fake.ModuleList_SendCommand = [&](const char16_t* module, const char16_t* command) {
    // Optionals keep a null pointer apart from a pointer to an empty text: std::nullopt must
    // arrive as the first, an empty string as the second.
    seen.emplace_back(module ? std::optional<std::u16string>(module) : std::nullopt,
                      command ? std::optional<std::u16string>(command) : std::nullopt);
  };
  Modules::SendCommand(u"Scheduler", u"reload");
  Modules::SendCommand(std::nullopt, std::u16string());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, u"Scheduler");
  EXPECT_EQ(seen[0].second, u"reload");
  EXPECT_EQ(seen[1].first, std::nullopt);
  EXPECT_EQ(seen[1].second, u"");
}

TEST_F(ModulesTest, UpdateChannelForPluginsHandsOverTheChannelRecord) {
  auto channel = std::make_shared<CChannel>();
  channel->m_Caption = u"Das Erste";
  Modules::UpdateChannelForPlugins(channel);
  Modules::UpdateChannelForPlugins(nullptr);  // no call: the engine reads the record it gets
  const auto calls = fake.calls_to("ModuleList_UpdateChannelForPlugins");
  ASSERT_EQ(calls.size(), 1u);
  const auto rec = calls[0].records.at(0);
  ASSERT_EQ(rec.size(), 884u);
  // 884 is 0x0374, stored low byte first as 0x74, 0x03.
  EXPECT_EQ(slice(rec, 0, 2), bytes({0x74, 0x03}));                  // Length 884
  EXPECT_EQ(slice(rec, 18, 6), bytes({'D', 0, 'a', 0, 's', 0}));     // Caption
}

TEST_F(ModulesTest, EpgLineIsWhatTheEngineWroteIntoAZeroedBuffer) {
  const struct {
    std::u16string written;
    std::uint8_t answer;
  } cases[] = {
      {u"20:15 Tagesschau", 1},
      {u"", 1},                           // nothing filled: the empty text
      {u"ignored answer", 0},             // the answer is not used
      {std::u16string(2300, u'x'), 1},    // every unit, no terminator
  };
  for (const auto& c : cases) {
    // With 2300 units written there is no zero to stop at, so the capacity must bound the length;
    // the whole text still comes back.
    fake.ModuleList_Epg_GetLine = [&](std::int32_t line, char16_t* buffer, std::int32_t capacity) {
      EXPECT_EQ(line, 4);
      EXPECT_EQ(capacity, 2300);
      // The zeros decide where a text ends: units left over from an earlier line would be read as
      // part of a shorter one.
      for (std::int32_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], 0) << i;
      std::copy(c.written.begin(), c.written.end(), buffer);
      return c.answer;
    };
    EXPECT_EQ(Modules::Epg_GetLine(4), c.written);
  }
}

TEST_F(ModulesTest, TeletextPageIsNoneOnFalseAndAtMost1200Characters) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pages;
  std::u16string written = u"100 ARD Text";
  std::uint8_t answer = 0;
  // Writes the page before answering, so the first result is none because of the answer 0 and not
  // for lack of text.
  fake.ModuleList_Teletext_GetPage = [&](std::int32_t page, std::int32_t subpage, char16_t* buffer) {
    pages.emplace_back(page, subpage);
    std::copy(written.begin(), written.end(), buffer);
    return answer;
  };
  EXPECT_EQ(Modules::GetTeletextPage(100, 1), std::nullopt);
  answer = 1;
  EXPECT_EQ(Modules::GetTeletextPage(100, 1), u"100 ARD Text");
  // The buffer holds 1201 units, 1200 for the page and one for a terminator. Filling all of them
  // shows that the last unit is not taken as text.
  written = std::u16string(1201, u't');  // all 1201 units, no terminator
  EXPECT_EQ(Modules::GetTeletextPage(777, 0), std::u16string(1200, u't'));
  EXPECT_EQ(pages, (std::vector<std::pair<std::int32_t, std::int32_t>>{{100, 1}, {100, 1}, {777, 0}}));
}

// The counter goes 1, 2, 1, 0 through the first four calls, and the engine hears just the step
// from 0 to 1 and the one from 1 to 0. Switching on passes the caller's code page, German as 5;
// switching off passes 0 in its place.
TEST_F(ModulesTest, TeletextParserCountsItsCallers) {
  std::vector<std::pair<int, std::int32_t>> engine_calls;
  fake.ModuleList_Teletext_Enable = [&](std::uint8_t enable, std::int32_t cp) { engine_calls.emplace_back(enable, cp); };
  using calls = std::vector<std::pair<int, std::int32_t>>;

  Modules::EnableTeletextParser(true, CodePage::German);
  Modules::EnableTeletextParser(true, CodePage::German);
  EXPECT_EQ(engine_calls, (calls{{1, 5}}));  // once, with German
  Modules::EnableTeletextParser(false, CodePage::German);
  EXPECT_EQ(engine_calls, (calls{{1, 5}}));  // another caller still holds it
  Modules::EnableTeletextParser(false, CodePage::German);
  EXPECT_EQ(engine_calls, (calls{{1, 5}, {0, 0}}));  // off, with Unknow

  engine_calls.clear();
  // Switching off at 0 still reaches the engine but leaves the counter at 0. If it fell to -1, the
  // next caller would bring it to 0 and not to the 1 that switches the parser on.
  Modules::EnableTeletextParser(false, CodePage::Polish);  // nobody holds it
  EXPECT_EQ(engine_calls, (calls{{0, 0}}));
  EXPECT_EQ(selvane::detail::modules_internals::teletext_enable_counter(), 0);
  Modules::EnableTeletextParser(true, CodePage::Turkish);  // still counted from 0
  EXPECT_EQ(engine_calls, (calls{{0, 0}, {1, 14}}));
}

// The engine takes the on/off state and the code page in one call, so changing the page has to
// repeat the state the counter implies: off at 0, giving (0, 8), and on at 2, giving (1, 8). The
// change is not a caller, so the counter stays at 2.
TEST_F(ModulesTest, CodePageChangeKeepsTheParserAsItsCallersHoldIt) {
  std::vector<std::pair<int, std::int32_t>> engine_calls;
  fake.ModuleList_Teletext_Enable = [&](std::uint8_t enable, std::int32_t cp) { engine_calls.emplace_back(enable, cp); };
  using calls = std::vector<std::pair<int, std::int32_t>>;

  Modules::SetCodePageTeletextParser(CodePage::Polish);
  EXPECT_EQ(engine_calls, (calls{{0, 8}}));
  Modules::EnableTeletextParser(true, CodePage::German);
  Modules::EnableTeletextParser(true, CodePage::German);
  engine_calls.clear();
  Modules::SetCodePageTeletextParser(CodePage::Polish);
  EXPECT_EQ(engine_calls, (calls{{1, 8}}));
  EXPECT_EQ(selvane::detail::modules_internals::teletext_enable_counter(), 2);
}

// The empty call list shows that the value is given without asking the engine.
TEST(Modules, TeletextPseudoCodePageIsAConstant) {
  FakeEngine fake;
  EXPECT_EQ(Modules::GetTeletextPsevdoCodepage(), 65024);
  EXPECT_TRUE(fake.calls().empty());
}

}  // namespace
}  // namespace SelvaneEngine
