// SPDX-License-Identifier: MIT
// The dispatcher's routes: the codes whose events plug-in facades own reach
// their events through the handlers those facades route, and a code nobody
// routed, or whose handler failed, gets the answer the engine always got.
#include "selvane/engine/notification_routes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/events.hpp"

namespace SelvaneEngine {
namespace {

using selvane::engine::detail::route_notification;
using selvane::testing::put;
using selvane::testing::put_utf16;
using selvane::testing::ScopedSubscription;

// Whatever a test changed, the plug-in facades' routes are back afterwards.
struct RestoredRoutes {
  ~RestoredRoutes() { selvane::detail::route_plugin_notifications(); }
};

// Counts every raise of the events whose codes the plug-in facades route.
struct PluginEvents {
  int raised = 0;
  ScopedSubscription<decltype(OSD::OnHideWindow)> hide{OSD::OnHideWindow, [this](std::int64_t) { ++raised; }};
  ScopedSubscription<decltype(Modules::OnTeletextPageUpdated)> teletext{
      Modules::OnTeletextPageUpdated, [this](std::int32_t, std::int32_t, std::int32_t) { ++raised; }};
  ScopedSubscription<decltype(CI::OnUpdateMenu)> menu{CI::OnUpdateMenu, [this](std::shared_ptr<CIMenu>) { ++raised; }};
  ScopedSubscription<decltype(CI::OnStatusText)> status{
      CI::OnStatusText, [this](std::int32_t, ECamSlotStatus, const std::u16string&) { ++raised; }};
  ScopedSubscription<decltype(CI::OnRequestInput)> input{
      CI::OnRequestInput, [this](std::int32_t, bool, std::int32_t) { ++raised; }};
};

struct PluginCode {
  std::uint32_t code;
  std::size_t record_size;  // 0: the arguments are numbers
  WPARAM number;
  std::int32_t answer;
};

// The answers of a plug-in code with no handler, with a failed handler and
// with the facade's handler are one and the same.
const PluginCode plugin_codes[] = {
    {1171, 0, 7, 1},       // an OSD window hidden by the engine
    {1177, 0, 10102, 1},   // teletext page 101, subpage 2
    {1178, 27158, 0, 0},   // a CI menu
    {1179, 537, 0, 0},     // a CI status text
    {1180, 26, 0, 0},      // a CI input request
};

WPARAM argument_of(const PluginCode& c, std::vector<std::uint8_t>& record) {
  if (c.record_size == 0) return c.number;
  record.assign(c.record_size, 0);
  if (c.code == 1178) put_utf16(record, 18, u"Main");
  if (c.code == 1179) put_utf16(record, 25, u"Ready");
  if (c.code == 1180) put(record, 17, 2, 4);
  return reinterpret_cast<WPARAM>(record.data());
}

TEST(NotificationRoutes, ACodeNoModuleRoutedRaisesNothingAndGetsTheAnswerAfterAFailure) {
  RestoredRoutes restored;
  PluginEvents events;
  for (const auto& c : plugin_codes) {
    std::vector<std::uint8_t> record;
    const WPARAM argument = argument_of(c, record);
    ASSERT_TRUE(route_notification(c.code, nullptr)) << c.code;
    events.raised = 0;
    EXPECT_EQ(CmdCallBackProc(c.code, argument, 0), c.answer) << c.code;
    EXPECT_EQ(events.raised, 0) << c.code;

    selvane::detail::route_plugin_notifications();
    EXPECT_EQ(CmdCallBackProc(c.code, argument, 0), c.answer) << c.code;
    EXPECT_EQ(events.raised, 1) << c.code;
  }
}

TEST(NotificationRoutes, AHandlerThatThrowsGetsTheAnswerAfterAFailure) {
  RestoredRoutes restored;
  static int calls = 0;
  calls = 0;
  for (const auto& c : plugin_codes) {
    ASSERT_TRUE(route_notification(c.code, [](WPARAM, LPARAM) -> std::int32_t {
      ++calls;
      throw std::runtime_error("handler failed");
    }));
    std::vector<std::uint8_t> record;
    EXPECT_EQ(CmdCallBackProc(c.code, argument_of(c, record), 0), c.answer) << c.code;
  }
  EXPECT_EQ(calls, static_cast<int>(std::size(plugin_codes)));
}

TEST(NotificationRoutes, TheEnginesOwnCodesAndCodesItNeverSendsTakeNoRoute) {
  RestoredRoutes restored;
  static int calls = 0;
  calls = 0;
  const auto intruder = [](WPARAM, LPARAM) -> std::int32_t {
    ++calls;
    return 99;
  };
  for (const std::uint32_t code : {1134u, 1156u, 1162u, 1168u, 1181u, 0u, 1133u, 1182u, 1135u + 0x10000u})
    EXPECT_FALSE(route_notification(code, intruder)) << code;

  int muted = 0;
  ScopedSubscription mute(Engine::OnUpdateMuteAndVolume, [&](const void*, const void*) { ++muted; });
  EXPECT_EQ(CmdCallBackProc(1168, 0, 0), 1);
  EXPECT_EQ(muted, 1);
  EXPECT_EQ(CmdCallBackProc(1182, 0, 0), 0);
  EXPECT_EQ(calls, 0);

  // A code between the engine's that none sends is answered 0 until routed.
  EXPECT_EQ(CmdCallBackProc(1135, 0, 0), 0);
  ASSERT_TRUE(route_notification(1135, intruder));
  EXPECT_EQ(CmdCallBackProc(1135, 0, 0), 99);
  EXPECT_TRUE(route_notification(1135, nullptr));
  EXPECT_EQ(CmdCallBackProc(1135, 0, 0), 0);
  EXPECT_EQ(calls, 1);
}

TEST(NotificationRoutes, RoutingWhileTheEngineNotifiesLosesNoNotification) {
  RestoredRoutes restored;
  std::atomic<int> pages{0};
  ScopedSubscription teletext(Modules::OnTeletextPageUpdated,
                              [&](std::int32_t page, std::int32_t, std::int32_t) { pages += page == 101; });
  constexpr int rounds = 2000;
  std::atomic<bool> done{false};
  std::thread player([&] {
    while (!done.load()) selvane::detail::route_plugin_notifications();
  });
  int answered = 0;
  for (int i = 0; i < rounds; ++i) answered += CmdCallBackProc(1177, 10102, 1);
  done = true;
  player.join();
  EXPECT_EQ(answered, rounds);
  EXPECT_EQ(pages.load(), rounds);
}

}  // namespace
}  // namespace SelvaneEngine
