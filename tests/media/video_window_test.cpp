// SPDX-License-Identifier: MIT
#include "selvane/media/video_window.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"
#include "tests/support/test_window.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace SelvaneEngine {
namespace {

using selvane::KeyData;
using selvane::MouseButton;
using selvane::MouseData;
using selvane::testing::FakeEngine;
using selvane::testing::le_at;
using selvane::testing::TestWindow;

// Holds a key down (or lets it go) for GetKeyState in this thread.
void hold_key(int virtual_key, bool down) {
#if defined(_WIN32)
  // GetKeyState answers from the calling thread's own key table. The whole table is read and
  // written back, so that the entry of the one key changes and the others keep their state.
  BYTE state[256];
  ASSERT_TRUE(GetKeyboardState(state));
  // The high bit of an entry marks the key as down. GetKeyState then gives a negative value for
  // it.
  state[virtual_key] = down ? 0x80 : 0;
  ASSERT_TRUE(SetKeyboardState(state));
#else
  selvane::platform::posix::set_key_down(virtual_key, down);
#endif
}

// What the five events received, as text: "down left 0 50 100 0".
class VideoWindowEvents : public ::testing::Test {
 protected:
  // The events belong to the class CVideoWindow and not to one object, so a subscription outlives
  // the test that made it. The lambdas capture this fixture, so TearDown must drop them before it
  // is destroyed.
  void SetUp() override {
    const auto mouse = [this](const char* name) {
      // Only the pointer to the name is copied. That holds because each name passed in below is a
      // string literal.
      return [this, name](const void* sender, const MouseData& m) {
        // A sender that is not null adds the word "sender". No expected text has it, so the
        // comparisons also show that the procedure raises its events with a null sender. The
        // button is written as its number, so left reads 1048576 (0x100000).
        seen.push_back(std::string(name) + (sender ? " sender " : " ") + std::to_string(static_cast<std::uint32_t>(m.button)) +
                       " " + std::to_string(m.clicks) + " " + std::to_string(m.x) + " " + std::to_string(m.y) +
                       " " + std::to_string(m.delta));
      };
    };
    const auto key = [this](const char* name) {
      return [this, name](const void* sender, const KeyData& k) {
        seen.push_back(std::string(name) + (sender ? " sender " : " ") + std::to_string(k.value));
      };
    };
    CVideoWindow::OnMouseDown.subscribe(mouse("down"));
    CVideoWindow::OnMouseUp.subscribe(mouse("up"));
    CVideoWindow::OnMouseDoubleClick.subscribe(mouse("double"));
    CVideoWindow::OnKeyDown.subscribe(key("keydown"));
    CVideoWindow::OnKeyUp.subscribe(key("keyup"));
  }
  void TearDown() override {
    CVideoWindow::OnMouseDown.clear();
    CVideoWindow::OnMouseUp.clear();
    CVideoWindow::OnMouseDoubleClick.clear();
    CVideoWindow::OnKeyDown.clear();
    CVideoWindow::OnKeyUp.clear();
    // Key state is not part of the fixture and would otherwise carry over into the next test if
    // this one stopped with a key held.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) hold_key(vk, false);
  }

  // One entry for each event raised, in order. Tests compare the whole vector, so a missing event
  // fails just as a doubled one does.
  std::vector<std::string> seen;
  TestWindow window;
};

TEST_F(VideoWindowEvents, MouseMessagesRaiseTheirEvents) {
  const struct {
    UINT message;
    // For the extra buttons the high word, 1 or 2, picks the button. The low word has no effect on
    // the text: the WM_XBUTTONUP case puts 0x20 there.
    WPARAM wparam;
    // The low word is x and the high word is y, so MAKELPARAM(50, 100) is 0x00640032. Both are
    // read as unsigned 16-bit values, which is why 0xFFFF is expected as 65535 and not as -1.
    LPARAM lparam;
    const char* expected;
  } cases[] = {
      {WM_LBUTTONDOWN, 0, MAKELPARAM(50, 100), "down 1048576 0 50 100 0"},
      {WM_LBUTTONUP, 0, MAKELPARAM(50, 100), "up 1048576 0 50 100 0"},
      {WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 100), "double 1048576 0 50 100 0"},  // count 0, not 2
      {WM_RBUTTONDOWN, 0, MAKELPARAM(1, 2), "down 2097152 0 1 2 0"},
      {WM_RBUTTONUP, 0, MAKELPARAM(1, 2), "up 2097152 0 1 2 0"},
      {WM_RBUTTONDBLCLK, 0, MAKELPARAM(1, 2), "double 2097152 0 1 2 0"},
      {WM_MBUTTONDOWN, 0, MAKELPARAM(0xFFFF, 0), "down 4194304 0 65535 0 0"},  // x left of the window
      {WM_MBUTTONUP, 0, MAKELPARAM(0, 0xFFFF), "up 4194304 0 0 65535 0"},
      {WM_MBUTTONDBLCLK, 0, MAKELPARAM(3, 4), "double 4194304 0 3 4 0"},
      {WM_XBUTTONDOWN, MAKEWPARAM(0, 1), MAKELPARAM(5, 6), "down 8388608 0 5 6 0"},   // first extra
      {WM_XBUTTONDOWN, MAKEWPARAM(0, 2), MAKELPARAM(5, 6), "down 16777216 0 5 6 0"},  // second extra
      {WM_XBUTTONUP, MAKEWPARAM(0x20, 1), MAKELPARAM(7, 8), "up 8388608 0 7 8 0"},
      {WM_XBUTTONDBLCLK, MAKEWPARAM(0, 2), MAKELPARAM(9, 10), "double 16777216 0 9 10 0"},
  };
  for (const auto& c : cases) {
    seen.clear();
    EXPECT_EQ(VideoWindowEventCallBackProc(window.handle(), c.message, c.wparam, c.lparam), 0) << c.expected;
    EXPECT_EQ(seen, std::vector<std::string>{c.expected});
  }
  EXPECT_TRUE(window.messages_of(WM_LBUTTONDOWN).empty());  // handled, not passed on
}

TEST_F(VideoWindowEvents, KeyDataCarriesTheModifiersHeldNow) {
  const struct {
    UINT message;
    // Just the low 16 bits are the key code. 0x12340041 has to lose its upper half first, or those
    // bits would mix with the modifier flags: 0x41 | 0x60000 = 393281.
    WPARAM wparam;
    std::vector<int> held;
    const char* expected;
  } cases[] = {
      {WM_KEYDOWN, 65, {}, "keydown 65"},
      {WM_KEYDOWN, 65, {VK_SHIFT}, "keydown 65601"},                         // 65 | 0x10000
      {WM_KEYUP, 0x12340041, {VK_CONTROL, VK_MENU}, "keyup 393281"},        // 0x41 | 0x60000
      {WM_KEYUP, 13, {VK_SHIFT, VK_CONTROL, VK_MENU}, "keyup 458765"},      // 13 | 0x70000
  };
  for (const auto& c : cases) {
    seen.clear();
    // The keys must be down before the call, since the message itself says nothing about modifiers
    // and the procedure looks them up while it runs.
    for (int vk : c.held) hold_key(vk, true);
    EXPECT_EQ(VideoWindowEventCallBackProc(window.handle(), c.message, c.wparam, 0), 0);
    EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    // Released inside the loop, so that the next case starts with no modifier from this one.
    for (int vk : c.held) hold_key(vk, false);
  }
}

TEST_F(VideoWindowEvents, OtherMessagesGoOnToTheWindow) {
  // Returning true gives the message the answer set here, and false declines it. The 77 has to
  // travel back through the procedure as its own result.
  window.on_message = [](UINT message, WPARAM, LPARAM, LRESULT& answer) {
    if (message != WM_MOUSEWHEEL && message != WM_SYSKEYDOWN && message != WM_MOUSEMOVE) return false;
    answer = 77;
    return true;
  };
  for (UINT message : {WM_MOUSEWHEEL, WM_SYSKEYDOWN, WM_MOUSEMOVE}) {
    // The log starts empty for each message, so the count of one below covers this pass alone.
    window.clear_messages();
    EXPECT_EQ(VideoWindowEventCallBackProc(window.handle(), message, MAKEWPARAM(1, 120), MAKELPARAM(3, 4)), 77);
    const auto got = window.messages_of(message);
    // Fatal on purpose: got[0] would be out of range if the message had not arrived.
    ASSERT_EQ(got.size(), 1u) << message;
    EXPECT_EQ(got[0].wparam, MAKEWPARAM(1, 120));
    EXPECT_EQ(got[0].lparam, MAKELPARAM(3, 4));
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(VideoWindowEvents, AWindowOfThisProcedureDoesNotRecurse) {
  // From here on SendMessageW calls VideoWindowEventCallBackProc first, and the window it passes
  // messages on to has that same procedure. Without a stop, passing on would never end.
  SetWindowLongPtrW(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&VideoWindowEventCallBackProc));
  // Passed on to itself, the message comes back once and goes to DefWindowProcW.
  EXPECT_EQ(SendMessageW(window.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)), 0);
  // WM_SETTEXT carries a pointer in lparam and is carried out by DefWindowProcW. The text can only
  // be read back if the message got there with its parameters intact.
  EXPECT_EQ(SendMessageW(window.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(selvane::platform::wide(u"video"))), TRUE);
  WCHAR text[16]{};
  // The size of 16 includes the ending zero, while the result does not count it: "video" gives 5.
  EXPECT_EQ(GetWindowTextW(window.handle(), text, 16), 5);
  EXPECT_EQ(std::u16string(selvane::platform::utf16(text)), u"video");
  // Button messages still raise their events.
  EXPECT_EQ(SendMessageW(window.handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 3)), 0);
  // A single entry shows that the event is raised once, although the window and the procedure are
  // one and the same here.
  EXPECT_EQ(seen, std::vector<std::string>{"up 1048576 0 2 3 0"});
}

TEST_F(VideoWindowEvents, AnotherMessageWhileOneIsPassedOnReachesTheWindowToo) {
  // Starts at a value that neither the handler (55) nor a plain default answer (0) gives, so an
  // inner call that never ran would show.
  LRESULT inner = -1;
  // The wheel message is still being passed on when the move message enters the procedure. A guard
  // that stopped every nested message would keep the move from this handler, and inner would not
  // be 55.
  window.on_message = [&](UINT message, WPARAM, LPARAM, LRESULT& answer) {
    if (message == WM_MOUSEWHEEL) {
      // The engine hands the procedure a message of its own meanwhile.
      inner = VideoWindowEventCallBackProc(window.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
      answer = 77;
      return true;
    }
    if (message != WM_MOUSEMOVE) return false;
    answer = 55;
    return true;
  };
  EXPECT_EQ(VideoWindowEventCallBackProc(window.handle(), WM_MOUSEWHEEL, 0, 0), 77);
  EXPECT_EQ(inner, 55);
  ASSERT_EQ(window.messages_of(WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(window.messages_of(WM_MOUSEMOVE)[0].lparam, MAKELPARAM(3, 4));
}

TEST_F(VideoWindowEvents, AChainOfEverNewMessagesEnds) {
  // A host that answers each message by handing the procedure the next one.
  window.on_message = [&](UINT message, WPARAM, LPARAM, LRESULT& answer) {
    if (message < WM_USER) return false;
    // The message number differs at each level, so a check for the same message coming back never
    // applies and the nesting needs a limit of its own. Each level adds 1 to the answer: if the
    // innermost call gives 0 and three messages reached the window, the outermost result is 3.
    answer = VideoWindowEventCallBackProc(window.handle(), message + 1, 0, 0) + 1;
    return true;
  };
  const LRESULT depth = VideoWindowEventCallBackProc(window.handle(), WM_USER, 0, 0);
  // The exact limit is left open. More than 1 proves that nested messages do get through, and less
  // than 1000 that the chain is cut off.
  EXPECT_GT(depth, 1);
  EXPECT_LT(depth, 1000);
  EXPECT_EQ(window.messages().size(), static_cast<std::size_t>(depth));
}

#if !defined(_WIN32)
// (On Windows an exception cannot pass through SendMessageW at all.)
TEST_F(VideoWindowEvents, AThrowingHostWindowStillLetsTheProcedureAnswer) {
  window.on_message = [](UINT message, WPARAM, LPARAM, LRESULT&) -> bool {
    if (message == WM_MOUSEWHEEL) throw std::runtime_error("host");
    return false;
  };
  // The exception starts in the window's handler while the procedure waits for its answer. The
  // result is then 0, and nothing is thrown at the caller.
  EXPECT_EQ(VideoWindowEventCallBackProc(window.handle(), WM_MOUSEWHEEL, 0, 0), 0);
}
#endif

TEST_F(VideoWindowEvents, AThrowingSubscriberStillLetsTheProcedureAnswer) {
  // Removes the recorder that SetUp subscribed, so that seen holds only what the second subscriber
  // below adds.
  CVideoWindow::OnMouseDown.clear();
  CVideoWindow::OnMouseDown.subscribe([](const void*, const MouseData&) { throw std::runtime_error("subscriber"); });
  CVideoWindow::OnMouseDown.subscribe([this](const void*, const MouseData& m) { seen.push_back("after " + std::to_string(m.x)); });
  EXPECT_EQ(VideoWindowEventCallBackProc(window.handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(8, 9)), 0);
  // The throwing subscriber was added first. The entry shows that its exception ends neither the
  // round of the remaining subscribers nor the procedure.
  EXPECT_EQ(seen, std::vector<std::string>{"after 8"});
}

TEST(VideoWindowEngine, CreateNeedsAHostWindowWithAHandle) {
  // Declared before the video window and so destroyed after it, which keeps the fake in place for
  // as long as the window exists.
  FakeEngine fake;
  CVideoWindow video;
  const selvane::Rectangle rect{10, 20, 300, 200};
  const selvane::HostWindow no_handle{};
  EXPECT_FALSE(video.Create(rect, nullptr));
  EXPECT_FALSE(video.Create(rect, &no_handle));
  // Both a null host and a host with a null handle are turned down before the engine is called at
  // all.
  EXPECT_TRUE(fake.calls().empty());

  std::uint32_t style = 0;
  HWND parent = nullptr;
  WNDPROC procedure = nullptr;
  // Keeps the arguments for the checks below and reports success with 1, which Create turns into
  // true. The rectangle is not kept, as its bytes are read from the call log.
  fake.VideoWindow_Create = [&](std::uint32_t s, RECT*, HWND p, WNDPROC proc) -> std::uint8_t {
    style = s;
    parent = p;
    procedure = proc;
    return 1;
  };
  const TestWindow host_window;  // a real window: the call log copies what handles point to on win32
  const selvane::HostWindow host{host_window.handle()};
  EXPECT_TRUE(video.Create(rect, &host));
  // The engine gets edges and not a size: right is 10 + 300 = 310 and bottom is 20 + 200 = 220.
  const auto r = fake.calls_to("VideoWindow_Create").at(0).records.at(0);
  EXPECT_EQ(le_at<std::int32_t>(r, 0), 10);    // left
  EXPECT_EQ(le_at<std::int32_t>(r, 4), 20);    // top
  EXPECT_EQ(le_at<std::int32_t>(r, 8), 310);   // right
  EXPECT_EQ(le_at<std::int32_t>(r, 12), 220);  // bottom
  EXPECT_EQ(style, 0x52000000u);
  EXPECT_EQ(parent, host.handle);
  // Ties this test to the event tests above, which call the same procedure directly.
  EXPECT_EQ(procedure, &VideoWindowEventCallBackProc);
}

TEST(VideoWindowEngine, PlacementAndScreenshotsPassThrough) {
  FakeEngine fake;
  // Answers by whether it got a rectangle, so the two calls below also show that the engine's
  // result byte comes back as the bool.
  fake.VideoWindow_MoveWindow = [](RECT* rect) -> std::uint8_t { return rect != nullptr ? 1 : 0; };
  std::u16string shot = u"unset";
  fake.VideoWindow_CreateScreenShot = [&](const char16_t* name) -> std::uint8_t {
    shot = name ? name : u"(null)";
    return 1;
  };
  CVideoWindow video;
  EXPECT_TRUE(video.MoveWindow(selvane::Rectangle{-5, 0, 640, 480}));
  EXPECT_FALSE(video.MoveWindow());
  video.UpdateSize();
  // A copy of the log at this moment. The move made further down is not in it and is fetched anew.
  const auto moves = fake.calls_to("VideoWindow_MoveWindow");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(le_at<std::int32_t>(moves[0].records.at(0), 0), -5);   // left
  // -5 + 640 = 635.
  EXPECT_EQ(le_at<std::int32_t>(moves[0].records.at(0), 8), 635);  // right
  // Edges a RECT cannot hold stay at its limits.
  EXPECT_TRUE(video.MoveWindow(selvane::Rectangle{INT32_MAX - 5, INT32_MIN + 5, 100, -100}));
  const auto edges = fake.calls_to("VideoWindow_MoveWindow").back().records.at(0);
  // INT32_MAX - 5 + 100 would overflow, and so would INT32_MIN + 5 - 100 for the bottom edge. Each
  // stops at the limit and does not wrap to the other sign.
  EXPECT_EQ(le_at<std::int32_t>(edges, 8), INT32_MAX);   // right
  EXPECT_EQ(le_at<std::int32_t>(edges, 12), INT32_MIN);  // bottom
  EXPECT_TRUE(moves[1].records.at(0).empty());                     // no rectangle
  EXPECT_EQ(fake.calls_to("VideoWindow_UpdateSize").size(), 1u);
  EXPECT_TRUE(CVideoWindow::CreateScreenShot(u"C:\\shot.bmp"));
  EXPECT_EQ(shot, u"C:\\shot.bmp");
  EXPECT_TRUE(CVideoWindow::CreateScreenShot(std::nullopt));
  // An absent name reaches the engine as a null pointer, not as an empty string.
  EXPECT_EQ(shot, u"(null)");
}

}  // namespace
}  // namespace SelvaneEngine
