// SPDX-License-Identifier: MIT
// The engine reads the application's action list through the notification
// callback (message 1161).

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/platform/ansi.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/code_page.hpp"
#include "tests/support/guard_page.hpp"
#include "tests/support/trace_running.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::all_zero;
using selvane::testing::ansi_is_1252;
using selvane::testing::bytes;
using selvane::testing::put;
using selvane::testing::slice;

template <class Buffer>
LPARAM address_of(Buffer& buffer) {
  return reinterpret_cast<LPARAM>(buffer.data());
}

class Provider : public IActionListInfo {
 public:
  std::map<std::int32_t, std::shared_ptr<CActionListInfoItem>> items;
  std::vector<std::u16string> commands;
  std::vector<std::u16string> keys;
  bool fail = false;

  std::int32_t GetItemCount() override {
    if (fail) throw std::runtime_error("no count");
    return static_cast<std::int32_t>(items.size());
  }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) override {
    const auto found = items.find(index);
    return found == items.end() ? nullptr : found->second;
  }
  std::int32_t SendRemoteControlKey(const selvane::Text& key) override {
    keys.push_back(key.value_or(u"(none)"));
    return 30;
  }
  std::int32_t ExecCmdLine(const selvane::Text& command_line) override {
    commands.push_back(command_line.value_or(u"(none)"));
    return 20;
  }
};

// Registers a provider for one test.
class ActionList : public ::testing::Test {
 protected:
  void SetUp() override { Engine::SetActionListInfo(provider); }
  void TearDown() override { Engine::SetActionListInfo(nullptr); }

  std::shared_ptr<Provider> provider = std::make_shared<Provider>();
};

std::shared_ptr<CActionListInfoItem> item(selvane::Text caption, selvane::Text command,
                                          EActionItemParamType type, selvane::Text hint) {
  auto entry = std::make_shared<CActionListInfoItem>();
  entry->m_Caption = std::move(caption);
  entry->m_Command = std::move(command);
  entry->m_ParamType = type;
  entry->m_ParamHint = std::move(hint);
  return entry;
}

// A record as the engine would lay it out, with room past the last field
// that the library must not touch.
std::vector<std::uint8_t> item_record(std::int32_t index) {
  std::vector<std::uint8_t> rec(413 + 16, 0xEE);
  put(rec, 4, static_cast<std::uint32_t>(index), 4);  // Index
  return rec;
}

TEST(ActionListWithoutProvider, EverySubCodeIsAnsweredMinusOne) {
  Engine::SetActionListInfo(nullptr);
  auto rec = item_record(0);
  for (const WPARAM sub_code : {0u, 1u, 2u, 3u, 7u}) {
    EXPECT_EQ(CmdCallBackProc(1161, sub_code, address_of(rec)), -1) << sub_code;
    EXPECT_EQ(CmdCallBackProc(1161, sub_code, 0), -1) << sub_code;
  }
}

// The player replaces its action list on its thread while the engine's
// asks for the count on another: each request sees one provider or none.
TEST(ActionListWithoutProvider, ReplacingTheProviderWhileTheEngineAsks) {
  std::atomic<bool> done{false};
  std::atomic<int> odd_answers{0};
  std::thread engine([&] {
    for (int i = 0; i < 5000; ++i) {
      const std::int32_t count = CmdCallBackProc(1161, 0, 0);
      if (count != -1 && count != 0 && count != 2) ++odd_answers;
    }
    done = true;
  });
  for (int i = 0; !done; ++i) {
    auto provider = std::make_shared<Provider>();
    if (i % 2 == 0) provider->items = {{0, nullptr}, {1, nullptr}};
    Engine::SetActionListInfo(i % 3 == 0 ? nullptr : provider);
  }
  engine.join();
  Engine::SetActionListInfo(nullptr);
  EXPECT_EQ(odd_answers.load(), 0);
}

TEST_F(ActionList, CountCommandLinesKeysAndUnknownSubCodes) {
  provider->items[0] = item(u"a", u"b", EActionItemParamType::None, u"c");
  provider->items[1] = provider->items[0];
  const char command[] = "play /channel 5";
  const char key[] = "VolUp";

  EXPECT_EQ(CmdCallBackProc(1161, 0, 0), 2);
  EXPECT_EQ(CmdCallBackProc(1161, 2, reinterpret_cast<LPARAM>(command)), 20);
  EXPECT_EQ(CmdCallBackProc(1161, 2, 0), 20);
  EXPECT_EQ(CmdCallBackProc(1161, 3, reinterpret_cast<LPARAM>(key)), 30);
  EXPECT_EQ(CmdCallBackProc(1161, 3, 0), 30);
  EXPECT_EQ(CmdCallBackProc(1161, 7, reinterpret_cast<LPARAM>(command)), 0);
  EXPECT_EQ(CmdCallBackProc(1161, 4, 0), 0);

  // A null address is the empty text.
  EXPECT_EQ(provider->commands, (std::vector<std::u16string>{u"play /channel 5", u""}));
  EXPECT_EQ(provider->keys, (std::vector<std::u16string>{u"VolUp", u""}));
}

TEST_F(ActionList, ACommandLineIsReadUpTo32767Bytes) {
  // No terminator within the engine's 32,767 bytes: nothing past them is read.
  const std::vector<char> unterminated(32767, 'x');
  EXPECT_EQ(CmdCallBackProc(1161, 2, address_of(unterminated)), 20);
  ASSERT_EQ(provider->commands.size(), 1u);
  EXPECT_EQ(provider->commands[0], std::u16string(32767, u'x'));
}

TEST_F(ActionList, AnEntryIsWrittenAsAnsiTextAtItsOffsets) {
  provider->items[3] = item(u"Next channel", u"next", EActionItemParamType::Channel, u"number");
  auto rec = item_record(3);

  EXPECT_EQ(CmdCallBackProc(1161, 1, address_of(rec)), 1);

  EXPECT_EQ(slice(rec, 0, 4), bytes({0xEE, 0xEE, 0xEE, 0xEE}));  // the engine's own
  EXPECT_EQ(slice(rec, 4, 4), bytes({3, 0, 0, 0}));              // Index, read only
  EXPECT_EQ(rec[8], 1);                                          // bValid
  EXPECT_EQ(slice(rec, 9, 13), bytes({'N', 'e', 'x', 't', ' ', 'c', 'h', 'a', 'n', 'n', 'e', 'l', 0}));
  EXPECT_TRUE(all_zero(rec, 22, 209 - 22));                          // rest of Caption
  EXPECT_EQ(slice(rec, 209, 5), bytes({'n', 'e', 'x', 't', 0}));     // Command
  EXPECT_TRUE(all_zero(rec, 214, 309 - 214));                        // rest of Command
  EXPECT_EQ(slice(rec, 309, 4), bytes({1, 0, 0, 0}));                // ParamType Channel
  EXPECT_EQ(slice(rec, 313, 7), bytes({'n', 'u', 'm', 'b', 'e', 'r', 0}));  // ParamHint
  // ParamHint is not padded: what follows its terminator stays the engine's.
  EXPECT_EQ(slice(rec, 320, rec.size() - 320), std::vector<std::uint8_t>(rec.size() - 320, 0xEE));
}

TEST_F(ActionList, TextsWithoutAnAnsiFormGetTheDefaultCharacter) {
  if (!ansi_is_1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
  // U+0100 would best-fit to "A"; it has no form in 1252.
  provider->items[0] = item(u"Caf\u00E9 \u20AC\u0100", std::nullopt, EActionItemParamType::None,
                            std::nullopt);
  auto rec = item_record(0);
  EXPECT_EQ(CmdCallBackProc(1161, 1, address_of(rec)), 1);
  EXPECT_EQ(slice(rec, 9, 8), bytes({'C', 'a', 'f', 0xE9, ' ', 0x80, '?', 0}));  // Caption
  EXPECT_EQ(rec[209], 0);  // Command: none is the empty text
  EXPECT_EQ(rec[313], 0);  // ParamHint: likewise
}

TEST_F(ActionList, LongTextsAreCutToTheirRoom) {
  provider->items[0] = item(std::u16string(300, u'c'), std::u16string(150, u'm'),
                            EActionItemParamType::Param, std::u16string(150, u'h'));
  auto rec = item_record(0);

  EXPECT_EQ(CmdCallBackProc(1161, 1, address_of(rec)), 1);

  EXPECT_EQ(slice(rec, 9, 199), std::vector<std::uint8_t>(199, 'c'));   // Caption: 199 bytes
  EXPECT_EQ(rec[208], 0);                                              // and its terminator
  EXPECT_EQ(slice(rec, 209, 99), std::vector<std::uint8_t>(99, 'm'));  // Command: 99 bytes
  EXPECT_EQ(rec[308], 0);
  EXPECT_EQ(slice(rec, 309, 4), bytes({3, 0, 0, 0}));                  // ParamType Param
  EXPECT_EQ(slice(rec, 313, 99), std::vector<std::uint8_t>(99, 'h'));  // ParamHint: 99 bytes
  EXPECT_EQ(rec[412], 0);
  EXPECT_EQ(slice(rec, 413, 16), std::vector<std::uint8_t>(16, 0xEE));  // nothing past the room
}

// The engine's memory as it may hand it over, right before a page no
// access is allowed to: an entry that ends at its hint's terminator, one
// that ends after its Index (its entry does not exist), a command line
// without a terminator within the bytes read, a key name that ends at its
// own. A trace that runs reads and records the same bytes, and no more.
class ActionListInGuardedMemory : public ActionList,
                                  public ::testing::WithParamInterface<selvane::testing::tracing> {};

INSTANTIATE_TEST_SUITE_P(Tracing, ActionListInGuardedMemory,
                         ::testing::Values(selvane::testing::tracing::off, selvane::testing::tracing::on),
                         selvane::testing::tracing_name);

TEST_P(ActionListInGuardedMemory, EveryRecordAndTextIsReadAndWrittenWithinWhatTheEngineHandedOver) {
  provider->items[2] = item(u"Mute", u"mute", EActionItemParamType::None, u"x");
  const selvane::testing::TraceRunning trace(GetParam());

  selvane::testing::GuardedBytes entry(315);
  entry.put(4, std::string("\x02\0\0\0", 4));  // Index 2
  EXPECT_EQ(CmdCallBackProc(1161, 1, reinterpret_cast<LPARAM>(entry.data())), 1);
  EXPECT_EQ(entry.data()[9], 'M');
  EXPECT_EQ(entry.data()[313], 'x');
  EXPECT_EQ(entry.data()[314], 0);

  selvane::testing::GuardedBytes missing(8);
  missing.put(4, std::string("\x09\0\0\0", 4));  // Index 9: no entry
  EXPECT_EQ(CmdCallBackProc(1161, 1, reinterpret_cast<LPARAM>(missing.data())), 0);

  selvane::testing::GuardedBytes command(32767);
  command.put(0, std::string(32767, 'x'));
  EXPECT_EQ(CmdCallBackProc(1161, 2, reinterpret_cast<LPARAM>(command.data())), 20);
  ASSERT_EQ(provider->commands.size(), 1u);
  EXPECT_EQ(provider->commands[0], std::u16string(32767, u'x'));

  selvane::testing::GuardedBytes key(6);
  key.put(0, std::string("VolUp", 6));
  EXPECT_EQ(CmdCallBackProc(1161, 3, reinterpret_cast<LPARAM>(key.data())), 30);
  EXPECT_EQ(provider->keys, std::vector<std::u16string>{u"VolUp"});
}

// The ANSI code page chosen for one test, the system's again after it.
class ActionListInCodePage : public ActionList {
 protected:
  void TearDown() override {
    selvane::platform::choose_ansi_code_page(0);
    ActionList::TearDown();
  }
};

TEST_F(ActionListInCodePage, UnderUtf8EveryTextArrivesAndIsCutBetweenCharacters) {
  // Windows' UTF-8 setting: the ANSI code page is 65001.
  selvane::platform::choose_ansi_code_page(65001);
  provider->items[0] = item(u"Caf\u00E9 \U0001F4FA", std::u16string(98, u'm') + u"\u00FC",
                            EActionItemParamType::Param, std::u16string(97, u'h') + u"\u20AC");
  auto rec = item_record(0);
  EXPECT_EQ(CmdCallBackProc(1161, 1, address_of(rec)), 1);
  EXPECT_EQ(rec[8], 1);  // bValid
  EXPECT_EQ(slice(rec, 9, 11), bytes({'C', 'a', 'f', 0xC3, 0xA9, ' ', 0xF0, 0x9F, 0x93, 0xBA, 0}));
  // 98 + 2 bytes would not leave room for the terminator: the whole of
  // "ü" goes, never its first byte alone.
  EXPECT_EQ(slice(rec, 209, 98), std::vector<std::uint8_t>(98, 'm'));
  EXPECT_EQ(rec[307], 0);
  EXPECT_EQ(slice(rec, 313, 97), std::vector<std::uint8_t>(97, 'h'));  // "€" is 3 bytes, 2 are left
  EXPECT_EQ(rec[410], 0);

  // Command lines and keys come in as UTF-8 too.
  const char command[] = "play /channel \xC3\xBC";
  EXPECT_EQ(CmdCallBackProc(1161, 2, reinterpret_cast<LPARAM>(command)), 20);
  EXPECT_EQ(provider->commands, std::vector<std::u16string>{u"play /channel \u00FC"});
}

#if defined(_WIN32)
TEST_F(ActionListInCodePage, UnderADoubleByteCodePageNoLeadByteIsLeftAlone) {
  if (!IsValidCodePage(932)) GTEST_SKIP() << "code page 932 is not installed";
  selvane::platform::choose_ansi_code_page(932);
  // 100 double-byte characters: 200 bytes, of which 198 fit with the terminator.
  provider->items[0] = item(std::u16string(100, u'\u65E5'), u"x\u65E5\u672C", EActionItemParamType::None,
                            std::nullopt);
  auto rec = item_record(0);
  EXPECT_EQ(CmdCallBackProc(1161, 1, address_of(rec)), 1);
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 99; ++i) expected.insert(expected.end(), {0x93, 0xFA});
  EXPECT_EQ(slice(rec, 9, 198), expected);
  EXPECT_EQ(rec[207], 0);
  EXPECT_EQ(slice(rec, 209, 6), bytes({'x', 0x93, 0xFA, 0x96, 0x7B, 0}));
}
#endif

TEST_F(ActionList, AMissingEntryOrRecordIsAnsweredZeroAndNothingIsWritten) {
  auto rec = item_record(5);
  const auto before = rec;
  EXPECT_EQ(CmdCallBackProc(1161, 1, address_of(rec)), 0);
  EXPECT_EQ(rec, before);
  EXPECT_EQ(CmdCallBackProc(1161, 1, 0), 0);
}

TEST_F(ActionList, AProviderThatThrowsIsAnsweredZero) {
  provider->fail = true;
  EXPECT_EQ(CmdCallBackProc(1161, 0, 0), 0);
}

}  // namespace
}  // namespace SelvaneEngine
