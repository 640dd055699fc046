// SPDX-License-Identifier: MIT
#include "selvane/engine/notification.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "tests/support/guard_page.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/events.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/trace_running.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::put;
using selvane::testing::put_utf16;
using selvane::testing::ScopedSubscription;
namespace platform = selvane::platform;

// The buffer must outlive the dispatcher call, since only its address is passed on. Taking a
// non-const reference keeps a temporary vector from being handed in.
template <class Buffer>
WPARAM address_of(Buffer& buffer) {
  return reinterpret_cast<WPARAM>(buffer.data());
}

// Keeps a missing text apart from an empty one, which comes back as "". Each UTF-16 unit is
// narrowed to one char.
std::string text_or_none(const selvane::Text& text) {
  if (!text) return "none";
  return std::string(text->begin(), text->end());  // the tests use ASCII
}

// Joins the parts with single spaces; the last space is removed again, so at least one part is
// required. Flags print as 1 and 0: line("epg", true, false) gives "epg 1 0".
template <class... Parts>
std::string line(const Parts&... parts) {
  std::ostringstream out;
  ((out << parts << ' '), ...);
  std::string text = out.str();
  text.pop_back();
  return text;
}

// Subscribes to every event the dispatcher raises and logs each call.
struct EventLog {
  // Declared before the subscriptions, so it is destroyed after them and no handler can write to a
  // dead vector. The handlers capture this, so a log must stay where it was created.
  std::vector<std::string> entries;

  // A null channel and a channel without a caption both log as "none".
  ScopedSubscription<decltype(Engine::OnAfterChannelChange)> after_channel_change{
      Engine::OnAfterChannelChange, [this](std::shared_ptr<CChannel> ch) {
        entries.push_back(line("after-channel-change", ch ? text_or_none(ch->m_Caption) : "none"));
      }};
  ScopedSubscription<decltype(Engine::OnAfterRenderInit)> render{
      Engine::OnAfterRenderInit, [this] { entries.push_back("render-init"); }};
  ScopedSubscription<decltype(Engine::OnAfterGraphCreate)> graph{
      Engine::OnAfterGraphCreate, [this] { entries.push_back("graph-create"); }};
  ScopedSubscription<decltype(Engine::OnEpgLineUpdate)> epg{
      Engine::OnEpgLineUpdate,
      [this](bool show, bool current) { entries.push_back(line("epg", show, current)); }};
  // Only the presence of the two pointers is logged, because an address would differ from run to
  // run.
  ScopedSubscription<decltype(Engine::OnUpdateMuteAndVolume)> mute{
      Engine::OnUpdateMuteAndVolume, [this](const void* sender, const void* e) {
        entries.push_back(line("mute", sender == nullptr ? "no-sender" : "sender",
                               e == nullptr ? "no-data" : "data"));
      }};
  ScopedSubscription<decltype(Engine::OnRecordStatusUpdate)> record{
      Engine::OnRecordStatusUpdate, [this](bool on) { entries.push_back(line("record", on)); }};
  ScopedSubscription<decltype(Engine::OnReceiveBitmapSubtitle)> bitmap{
      Engine::OnReceiveBitmapSubtitle,
      [this](const selvane::Bitmap& b, const selvane::Rectangle& r, bool first) {
        entries.push_back(line("bitmap", b.width, b.height, r.x, r.y, r.width, r.height, first));
      }};
  ScopedSubscription<decltype(Engine::OnReceiveStringSubtitle)> strings{
      Engine::OnReceiveStringSubtitle,
      [this](const selvane::Text& a, const selvane::Text& b, const selvane::Text& c) {
        entries.push_back(line("strings", text_or_none(a), text_or_none(b), text_or_none(c)));
      }};
  ScopedSubscription<decltype(Engine::OnHideSubtitle)> hide{
      Engine::OnHideSubtitle, [this] { entries.push_back("hide-subtitle"); }};
  // Logs the request but supplies no list, so the log can watch this event without offering
  // channels of its own.
  ScopedSubscription<decltype(Engine::OnGetChannelList)> get_list{
      Engine::OnGetChannelList,
      [this](ESubListType kind) -> std::optional<std::vector<std::shared_ptr<CChannel>>> {
        entries.push_back(line("get-list", static_cast<int>(kind)));
        return std::nullopt;
      }};
  ScopedSubscription<decltype(Engine::OnReceiveChannelList)> receive_list{
      Engine::OnReceiveChannelList, [this](const std::vector<std::shared_ptr<CChannel>>& list) {
        entries.push_back(line("receive-list", list.size()));
      }};
  // The true returned here has no effect on what the engine is told: message 1157 is answered 0.
  ScopedSubscription<decltype(Engine::OnChannelChange)> channel_change{
      Engine::OnChannelChange, [this](const CChannelID& id) {
        entries.push_back(line("channel-change", id.m_SID));
        return true;
      }};
  ScopedSubscription<decltype(Engine::OnPlayTimePmtParserChannelUpdate)> pmt{
      Engine::OnPlayTimePmtParserChannelUpdate, [this] { entries.push_back("pmt-update"); }};
  ScopedSubscription<decltype(Modules::OnTeletextPageUpdated)> teletext{
      Modules::OnTeletextPageUpdated, [this](std::int32_t page, std::int32_t sub, std::int32_t n) {
        entries.push_back(line("teletext", page, sub, n));
      }};
  ScopedSubscription<decltype(OSD::OnHideWindow)> osd_hide{
      OSD::OnHideWindow, [this](std::int64_t id) { entries.push_back(line("osd-hide", id)); }};
  ScopedSubscription<decltype(CI::OnUpdateMenu)> ci_menu{
      CI::OnUpdateMenu, [this](std::shared_ptr<CIMenu> menu) {
        entries.push_back(line("ci-menu", text_or_none(menu->m_Header), menu->m_Items.size()));
      }};
  ScopedSubscription<decltype(CI::OnStatusText)> ci_status{
      CI::OnStatusText, [this](std::int32_t slot, ECamSlotStatus state, const std::u16string& text) {
        entries.push_back(line("ci-status", slot, static_cast<int>(state), text_or_none(text)));
      }};
  // The event passes blind before length, while the record stores the length first.
  ScopedSubscription<decltype(CI::OnRequestInput)> ci_input{
      CI::OnRequestInput, [this](std::int32_t slot, bool blind, std::int32_t length) {
        entries.push_back(line("ci-input", slot, blind, length));
      }};
};

// Each row gives the two parameters, the answer and the one event expected. For 1134 they are the
// two flags, and any non-zero value counts as set. For 1177 the first parameter splits by 100: 812
// gives page 8 and subpage 12, and 0xFFFFFFFF gives 42949672 and 95. Unknown numbers raise nothing
// and are answered 0.
TEST(Notifications, MessagesWithoutRecordsRaiseTheirEventAndAnswer) {
  EventLog log;
  const struct {
    std::uint32_t message;
    WPARAM wparam;
    LPARAM lparam;
    std::int32_t answer;
    const char* raised;  // "" for nothing
  } cases[] = {
      {1134, 1, 0, 0, "epg 1 0"},
      {1134, 0, 5, 0, "epg 0 1"},
      {1152, 7, 0, 0, "epg 1 1"},
      {1152, 0, 0, 0, "epg 0 1"},
      {1154, 0, 0, 0, "render-init"},
      {1159, 2, 0, 0, "record 1"},
      {1159, 0, 0, 0, "record 0"},
      {1168, 0, 0, 1, "mute no-sender no-data"},
      {1171, 2147487744u, 0, 1, "osd-hide 2147487744"},  // above 2^31: still positive
      {1171, 5, 1, 1, ""},                               // the window was not hidden
      {1173, 0, 0, 0, "graph-create"},
      {1176, 0, 0, 0, "hide-subtitle"},
      {1177, 812, 3, 1, "teletext 8 12 3"},
      {1177, 0xFFFFFFFFu, -1, 1, "teletext 42949672 95 -1"},  // unsigned division
      {1181, 0, 0, 0, "pmt-update"},
      {1000, 1, 2, 0, ""},
      {1135, 1, 2, 0, ""},
      {0, 0, 0, 0, ""},
      {0xFFFFFFFFu, 1, 1, 0, ""},
  };
  for (const auto& c : cases) {
    log.entries.clear();
    EXPECT_EQ(CmdCallBackProc(c.message, c.wparam, c.lparam), c.answer) << c.message;
    // The log must hold exactly this, so an extra event fails the row just as a missing one does.
    const std::vector<std::string> expected =
        *c.raised ? std::vector<std::string>{c.raised} : std::vector<std::string>{};
    EXPECT_EQ(log.entries, expected) << c.message << " " << c.wparam;
  }
}

TEST(Notifications, EveryRecordAddressOfZeroRaisesNothingAndIsAnsweredZero) {
  EventLog log;
  // The log subscribes to the events of all these messages, so its silence comes from the zero
  // address and not from a lack of subscribers.
  for (const std::uint32_t message : {1156u, 1157u, 1174u, 1175u, 1178u, 1179u, 1180u}) {
    EXPECT_EQ(CmdCallBackProc(message, 0, 0), 0) << message;
  }
  EXPECT_EQ(log.entries, std::vector<std::string>{});
  // 1153 passes none instead.
  EXPECT_EQ(CmdCallBackProc(1153, 0, 0), 0);
  // Here a zero address carries meaning: the subscriber is called with a null channel and must be
  // ready for that.
  EXPECT_EQ(log.entries, std::vector<std::string>{"after-channel-change none"});
}

TEST(Notifications, WithoutSubscribersNoRecordIsRead) {
  // No record lies at this address: reading one would fault.
  const WPARAM nowhere = 16;
  // Each of these must look for a subscriber before it touches the record. Message 1156 is not in
  // the list, so the test makes no such promise for it.
  for (const std::uint32_t message : {1153u, 1157u, 1174u, 1175u, 1178u, 1179u, 1180u})
    EXPECT_EQ(CmdCallBackProc(message, nowhere, 0), 0) << message;
}

// The channel record begins with its Length, so TID and SID lie at 2 and 4. In the bare channel id
// of message 1157 they lie at 0 and 2.
TEST(Notifications, AfterChannelChangeReadsANewChannelFromTheRecord) {
  std::vector<std::uint8_t> rec(884, 0);
  put(rec, 0, 884, 2);      // Length
  put(rec, 2, 0x0102, 2);   // TID
  put(rec, 4, 0x0304, 2);   // SID
  put(rec, 14, 11953000, 4);  // Frequency
  put_utf16(rec, 18, u"ZDF");  // Caption
  std::vector<std::shared_ptr<CChannel>> received;
  ScopedSubscription first(Engine::OnAfterChannelChange,
                           [&](std::shared_ptr<CChannel> ch) { received.push_back(ch); });
  // The second subscriber is there to compare pointers: the record is converted once and the
  // channel is shared, so a change made by one subscriber would be seen by the next.
  ScopedSubscription second(Engine::OnAfterChannelChange,
                            [&](std::shared_ptr<CChannel> ch) { received.push_back(ch); });

  EXPECT_EQ(CmdCallBackProc(1153, address_of(rec), 0), 0);

  ASSERT_EQ(received.size(), 2u);
  ASSERT_NE(received[0], nullptr);
  EXPECT_EQ(received[0], received[1]);  // one new channel for all subscribers
  EXPECT_EQ(received[0]->m_ID.m_TID, 0x0102);
  EXPECT_EQ(received[0]->m_ID.m_SID, 0x0304);
  EXPECT_EQ(received[0]->m_ID.m_Frequency, 11953000);
  EXPECT_EQ(received[0]->m_Caption, u"ZDF");
}

TEST(Notifications, ChannelChangeReadsTheChannelIdAndIgnoresTheAnswer) {
  std::vector<std::uint8_t> rec(33, 0);
  put(rec, 0, 0x0102, 2);       // TID
  put(rec, 2, 0x0304, 2);       // SID
  put(rec, 4, 192, 2);          // SatPosition
  put(rec, 12, 11953000, 4);    // Frequency
  put(rec, 16, 9, 4);           // DevID: SubID
  // The last field starts at 29, directly after the 13 bytes of DevID, and ends at 33 with the
  // record. It is not aligned, so it cannot be read through a plain integer pointer on every
  // machine.
  put(rec, 29, 0x030201EF, 4);  // MulticastGroup
  std::vector<CChannelID> received;
  ScopedSubscription subscription(Engine::OnChannelChange, [&](const CChannelID& id) {
    received.push_back(id);
    return true;
  });

  // The subscriber returned true, yet the engine gets 0.
  EXPECT_EQ(CmdCallBackProc(1157, address_of(rec), 0), 0);

  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].m_TID, 0x0102);
  EXPECT_EQ(received[0].m_SID, 0x0304);
  EXPECT_EQ(received[0].m_SatPosition, 192);
  EXPECT_EQ(received[0].m_Frequency, 11953000);
  EXPECT_EQ(received[0].m_DevID.m_SubID, 9);
  EXPECT_EQ(received[0].m_MulticastGroup.m_Value, 0x030201EFu);
}

TEST(Notifications, BitmapSubtitleIsACopyPlacedByTheRecordsRect) {
  // 2 by 1 pixels, 32 bits: B, G, R, A each.
  const std::uint8_t pixels[] = {0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF};
  const HBITMAP handle = CreateBitmap(2, 1, 1, 32, pixels);
  ASSERT_NE(handle, nullptr);
  std::vector<std::uint8_t> rec(21, 0);
  put(rec, 0, platform::handle32(handle), 4);  // hBitmap
  put(rec, 4, 10, 4);                          // Rect.left
  put(rec, 8, 20, 4);                          // Rect.top
  put(rec, 12, 110, 4);                        // Rect.right
  put(rec, 16, 70, 4);                         // Rect.bottom
  put(rec, 20, 1, 1);                          // bFirstInBlock
  std::vector<std::pair<selvane::Bitmap, selvane::Rectangle>> received;
  bool first_in_block = false;
  ScopedSubscription subscription(
      Engine::OnReceiveBitmapSubtitle,
      [&](const selvane::Bitmap& b, const selvane::Rectangle& r, bool first) {
        received.emplace_back(b, r);
        first_in_block = first;
      });

  EXPECT_EQ(CmdCallBackProc(1174, address_of(rec), 0), 0);

  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first.width, 2);
  EXPECT_EQ(received[0].first.height, 1);
  // The bytes 33 22 11 80 become 0x80112233: alpha on top, then red, green and blue.
  EXPECT_EQ(received[0].first.pixels, (std::vector<std::uint32_t>{0x80112233, 0xFF445566}));
  // The record gives edges, the event a position and a size: 110 - 10 is 100 wide and 70 - 20 is
  // 50 high. The bitmap itself is only 2 by 1, so the rectangle does not come from it.
  EXPECT_EQ(received[0].second, (selvane::Rectangle{10, 20, 100, 50}));
  EXPECT_TRUE(first_in_block);
  // The engine's bitmap is still the engine's.
  EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_BITMAP));
  // Deleting succeeds only if the dispatcher has not done it already. It also turns the handle
  // into the stale one used below.
  EXPECT_TRUE(DeleteObject(handle));

  // A handle that names no bitmap (now deleted, or a device context) raises nothing.
  const HDC dc = CreateCompatibleDC(nullptr);
  // The rest of the record stays valid, so the handle alone decides that no event is raised.
  for (const std::uint32_t not_a_bitmap : {platform::handle32(handle), platform::handle32(dc), 0u}) {
    put(rec, 0, not_a_bitmap, 4);
    EXPECT_EQ(CmdCallBackProc(1174, address_of(rec), 0), 0);
  }
  DeleteDC(dc);
  EXPECT_EQ(received.size(), 1u);
}

TEST(Notifications, StringSubtitleLinesStartingWithZeroAreNone) {
  EventLog log;
  // The three lines take 41 units, or 82 bytes, each and start at 0, 82 and 164, which ends the
  // record at 246. The 8 extra bytes hold text that would show up if a reader ran past the end.
  std::vector<std::uint8_t> rec(246 + 8, 0);
  put_utf16(rec, 0, u"one");  // Line1
  // Line2 stays zero. Line3 fills its 41 units with no terminator, and the
  // bytes after it are not part of it.
  put_utf16(rec, 164, std::u16string(41, u'x'));
  put_utf16(rec, 246, u"more");

  EXPECT_EQ(CmdCallBackProc(1175, address_of(rec), 0), 0);

  // Line2 arrives as a missing text and not as an empty one; the log would show an empty part
  // otherwise.
  EXPECT_EQ(log.entries, std::vector<std::string>{"strings one none " + std::string(41, 'x')});
}

// Every record a notification points to, at the size the engine may hand
// it over (texts whose room is the engine's end at their terminator), right
// before a page no access is allowed to: a reader that looks one byte
// further faults. A trace that runs reads the same records.
class NotificationsInGuardedMemory : public ::testing::TestWithParam<selvane::testing::tracing> {};

INSTANTIATE_TEST_SUITE_P(Tracing, NotificationsInGuardedMemory,
                         ::testing::Values(selvane::testing::tracing::off, selvane::testing::tracing::on),
                         selvane::testing::tracing_name);

TEST_P(NotificationsInGuardedMemory, EveryRecordIsReadWithinWhatTheEngineHandedOver) {
  const auto utf16 = [](std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  };
  const auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  };
  const std::string length_884 = "\x74\x03";  // TChannelInfoStruct::Length
  const struct {
    std::uint32_t message;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> fields;
    std::vector<std::string> raised;
  } cases[] = {
      {1153, 884, {{0, length_884}, {18, utf16(u"ZDF")}}, {"after-channel-change ZDF"}},
      // Two channels and the Length of the record that ends the list.
      {1156, 2 * 884 + 2, {{0, length_884}, {884, length_884}}, {"receive-list 2"}},
      {1157, 33, {{2, "\x04\x03"}}, {"channel-change 772"}},
      {1174, 21, {{20, "\x01"}}, {}},  // handle 0 names no bitmap: read, nothing raised
      {1175, 174, {{0, utf16(u"ab")}, {164, utf16(u"cdef")}}, {"strings ab none cdef"}},
      {1175, 166, {{82, utf16(u"gh")}}, {"strings none gh none"}},  // the third line: its terminator alone
      {1178, 27158, {{18, utf16(u"Main")}, {27154, u32(2)}}, {"ci-menu Main 2"}},
      {1179, 51, {{17, u32(3)}, {21, u32(2)}, {25, utf16(u"CAM is ready")}}, {"ci-status 3 2 CAM is ready"}},
      {1180, 26, {{17, u32(2)}, {21, u32(4)}, {25, "\x01"}}, {"ci-input 2 1 4"}},
  };
  const selvane::testing::TraceRunning trace(GetParam());
  for (const auto& c : cases) {
    EventLog log;
    selvane::testing::GuardedBytes record(c.size);
    for (const auto& [offset, bytes] : c.fields) record.put(offset, bytes);
    CmdCallBackProc(c.message, reinterpret_cast<WPARAM>(record.data()), 0);
    EXPECT_EQ(log.entries, c.raised) << c.message;
  }
}

TEST(Notifications, CiStatusTextAndInputRequest) {
  EventLog log;
  // The text starts at 25 and has room for 256 units: 25 + 512 is 537.
  std::vector<std::uint8_t> status(537, 0);
  put(status, 17, 1, 4);  // Slot
  put_utf16(status, 25, u"Module ready");  // Text
  const struct {
    std::int32_t state;
    int passed;
  } states[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-1, 3}};
  for (const auto& s : states) {
    put(status, 21, static_cast<std::uint32_t>(s.state), 4);  // State
    log.entries.clear();
    EXPECT_EQ(CmdCallBackProc(1179, address_of(status), 0), 0);
    EXPECT_EQ(log.entries, std::vector<std::string>{line("ci-status 1", s.passed, "Module ready")});
  }

  // A status text that fills its 256 units without a terminator ends there.
  std::vector<std::uint8_t> long_status(537 + 4, 0);
  put_utf16(long_status, 25, std::u16string(256, u'y'));
  // Sits directly behind the text field. Were the missing terminator searched for beyond it, "zz"
  // would appear in the log.
  put_utf16(long_status, 537, u"zz");
  log.entries.clear();
  EXPECT_EQ(CmdCallBackProc(1179, address_of(long_status), 0), 0);
  EXPECT_EQ(log.entries, std::vector<std::string>{"ci-status 0 0 " + std::string(256, 'y')});

  // The input request is 26 bytes: Slot, Length, Blind.
  const auto input = selvane::testing::bytes({
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // not read
      2, 0, 0, 0,                                         // Slot 2
      4, 0, 0, 0,                                         // Length 4
      1,                                                  // Blind
  });
  log.entries.clear();
  EXPECT_EQ(CmdCallBackProc(1180, address_of(input), 0), 0);
  EXPECT_EQ(log.entries, std::vector<std::string>{"ci-input 2 1 4"});
}

TEST(Notifications, CiMenuGivesEachSubscriberTheMenuRead) {
  EventLog log;
  std::vector<std::uint8_t> menu(27158, 0);
  put_utf16(menu, 18, u"Main");    // Header
  // The count alone decides how many items the menu gets: the item bytes are all zero here, and
  // still two items are expected.
  put(menu, 27154, 2, 4);          // ItemCount
  EXPECT_EQ(CmdCallBackProc(1178, address_of(menu), 0), 0);
  EXPECT_EQ(log.entries, std::vector<std::string>{"ci-menu Main 2"});
}

TEST(Notifications, AThrowingSubscriberEndsOnlyItsOwnCall) {
  std::vector<std::string> calls;
  ScopedSubscription throwing(Modules::OnTeletextPageUpdated, [&](std::int32_t, std::int32_t, std::int32_t) {
    calls.push_back("first");
    // The exception must not reach the engine, which called the dispatcher through a plain
    // function pointer. It is caught for each subscriber, so the ones after it still run.
    throw std::runtime_error("subscriber failed");
  });
  ScopedSubscription after(Modules::OnTeletextPageUpdated,
                           [&](std::int32_t, std::int32_t, std::int32_t) { calls.push_back("second"); });
  // The answer stays 1 although one subscriber failed.
  EXPECT_EQ(CmdCallBackProc(1177, 100, 0), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  // With a result, the last subscriber that answered counts.
  ScopedSubscription lists(Engine::OnGetChannelList, [](ESubListType) {
    return std::vector<std::shared_ptr<CChannel>>{std::make_shared<CChannel>(),
                                                  std::make_shared<CChannel>()};
  });
  // Subscribed last, so it would supply the result if it returned. Since it throws, the list of
  // the subscriber before it stands, and its two channels give the count of 2.
  ScopedSubscription fails(Engine::OnGetChannelList,
                           [](ESubListType) -> std::optional<std::vector<std::shared_ptr<CChannel>>> {
                             throw std::logic_error("no list");
                           });
  EXPECT_EQ(CmdCallBackProc(1162, 0, 0), 2);
}

// Closes the circle: the other tests call the dispatcher directly, this one goes through the
// address that Start wrote into the start record.
TEST(Notifications, TheEngineCallsTheDispatcherHandedOverAtStart) {
  selvane::testing::FakeEngine fake;
  Engine::Start(CStartParams{});
  // Created after the start, so only the notification below can appear in it. There 101 splits
  // into page 1 and subpage 1.
  EventLog log;
  EXPECT_EQ(fake.notify(1177, 101, 2), 1);
  EXPECT_EQ(log.entries, std::vector<std::string>{"teletext 1 1 2"});
}

}  // namespace
}  // namespace SelvaneEngine
