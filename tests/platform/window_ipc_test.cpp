// SPDX-License-Identifier: MIT
// The posix window system between processes: where the sockets live, and
// what a socket accepts from a peer. The behaviour seen by a program is
// tested between real processes in tests/app/command_window_process_test.cpp.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "selvane/platform/posix/handles.hpp"
#include "selvane/platform/posix/ipc_directory.hpp"
#include "selvane/platform/posix/ipc_wire.hpp"
#include "selvane/platform/posix/message_pump.hpp"
#include "selvane/platform/win32api.hpp"
#include "tests/support/environment.hpp"
#include "tests/support/temporary_directory.hpp"

namespace selvane::platform::posix {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PrivateWindowDirectory;
using selvane::testing::ScopedVariable;
using selvane::testing::TemporaryDirectory;

// Tests the posix window system from the directory that holds its files up to messages sent over
// its sockets. Directory tests point environment variables at temporary places and check which
// directories are made, reused or refused. The reader and listing tests feed in bytes whose counts
// claim more than follows. The socket tests use a fixture whose windows belong to the test thread:
// a second thread speaks the wire format and blocks on the answer while the test thread pumps,
// which runs the window procedure. What that procedure receives reaches the test through a static
// pointer to the fixture's vector.
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  // lstat reports on a symbolic link itself, not on what it points to. If the call fails, the
  // zeroed status gives mode 0, which matches none of the modes expected here.
  lstat(path.c_str(), &status);
  // The mask keeps the setuid, setgid and sticky bits beside the permissions, so an expected 0700
  // also means that none of those three is set.
  return status.st_mode & 07777;
}

TEST(WindowDirectory, IsMadeForTheUserAloneUnderTheRuntimeDirectory) {
  TemporaryDirectory temp;
  const ScopedVariable runtime("XDG_RUNTIME_DIR", temp.path().string());
  const auto directory = window_runtime_directory();
  ASSERT_TRUE(directory);
  EXPECT_EQ(fs::path(*directory), temp.path() / "selvane-windows");
  EXPECT_EQ(mode_of(*directory), 0700u);
  EXPECT_EQ(window_runtime_directory(), directory);  // found again as it is
}

// What the directory is refused for, as it says it once.
std::string refusal(const fs::path& path, const std::string& reason) {
  return "selvane: " + path.string() + " " + reason + "; copies of this program will not find each other\n";
}

// A home of a test's own, with no runtime directory: the fallback's place.
struct FallbackHome {
  explicit FallbackHome(const fs::path& base) : home(base / "home") {
    fs::create_directory(home);
    // create_directory is subject to the umask, so the mode is set outright. 0755 lets others look
    // in but not write, which the fallback accepts; the refusal cases start from this good state
    // and spoil one thing.
    chmod(home.c_str(), 0755);
  }
  static std::string directory_name() {
    char host[256] = {};
    // The last byte is left out of the length and stays zero, so the name is terminated even when
    // it is cut short.
    gethostname(host, sizeof host - 1);
    return std::string("selvane-windows-") + host;
  }
  // Members are initialised in the order they are declared: cache is built from home, windows from
  // cache, and HOME is set from home. Moving one above what it is built from would read an unset
  // path.
  fs::path home;
  fs::path cache = home / ".cache";
  fs::path windows = cache / directory_name();
  ScopedVariable runtime{"XDG_RUNTIME_DIR", std::nullopt};
  ScopedVariable home_variable{"HOME", home.string()};
};

TEST(WindowDirectory, FallsBackToAPrivateDirectoryInTheHomeThatNobodyElseCanPlant) {
  TemporaryDirectory temp;
  const ScopedVariable tmp("TMPDIR", temp.path().string());
  // Where the temporary directory was the fallback, someone else made its
  // name first, open to all.
  const fs::path planted = temp.path() / ("selvane-windows-" + std::to_string(geteuid()));
  fs::create_directory(planted);
  chmod(planted.c_str(), 0777);
  // Only root can give the planted directory away. For another user it stays their own but open to
  // all, and the test still shows that it is not chosen.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(planted.c_str(), 4242, 4242), 0);
  }

  // Both an absent XDG_RUNTIME_DIR and one that is not an absolute path must lead to the fallback
  // in the home.
  for (const std::optional<std::string>& runtime : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    const FallbackHome fallback(temp.path());
    // This has to come after the FallbackHome, whose constructor sets the same variable to
    // nothing; in the other order the "relative" round would only repeat the first.
    const ScopedVariable runtime_variable("XDG_RUNTIME_DIR", runtime);
    const auto directory = window_runtime_directory();
    ASSERT_TRUE(directory);
    EXPECT_EQ(fs::path(*directory), fallback.windows);
    // FallbackHome makes just the home, so .cache was made by the call under test and has to be
    // private too.
    EXPECT_EQ(mode_of(fallback.cache), 0700u);
    EXPECT_EQ(mode_of(*directory), 0700u);
    EXPECT_EQ(window_runtime_directory(), directory);  // found again as it is
    // Both rounds use the same home path. Without the removal the second would find the
    // directories of the first and no longer test that they are made.
    fs::remove_all(fallback.home);
  }
}

TEST(WindowDirectory, TheFallbackIsRefusedAndSaidSoOnceWhereAnotherCouldHaveMadeIt) {
  struct Case {
    const char* name;
    std::function<void(const FallbackHome&, const fs::path& elsewhere)> plant;
    // Points at the member of FallbackHome whose path the refusal has to name. The fault may lie
    // above the windows directory: a cache that anyone may write to is reported as the cache, not
    // as the directory inside it.
    fs::path FallbackHome::*refused;
    const char* reason;
  };
  // Gives a case a cache that passes the checks, so that a refusal can only come from what the
  // case does next.
  const auto make_cache = [](const FallbackHome& f) {
    fs::create_directory(f.cache);
    chmod(f.cache.c_str(), 0700);
  };
  std::vector<Case> cases = {
      {"open to the group", [&](const FallbackHome& f, const fs::path&) {
         make_cache(f);
         fs::create_directory(f.windows);
         chmod(f.windows.c_str(), 0750);
       }, &FallbackHome::windows, "can be entered by other users"},
      {"a link to a private directory", [&](const FallbackHome& f, const fs::path& elsewhere) {
         make_cache(f);
         fs::create_directory(elsewhere);
         // The target is private and the user's own, so being reached through a link is the only
         // ground left for refusing it.
         chmod(elsewhere.c_str(), 0700);
         fs::create_directory_symlink(elsewhere, f.windows);
       }, &FallbackHome::windows, "is a symbolic link"},
      {"a file", [&](const FallbackHome& f, const fs::path&) {
         make_cache(f);
         std::ofstream(f.windows) << "a file";
       }, &FallbackHome::windows, "is not a directory"},
      {"a cache anyone may write to", [](const FallbackHome& f, const fs::path&) {
         fs::create_directory(f.cache);
         chmod(f.cache.c_str(), 0777);
       }, &FallbackHome::cache, "can be written by other users"},
      {"a home its group may write to", [](const FallbackHome& f, const fs::path&) {
         // Write permission for the group alone is enough to refuse the home; others keep read and
         // enter only, as in the accepted 0755.
         chmod(f.home.c_str(), 0775);
       }, &FallbackHome::home, "can be written by other users"},
  };
  // Only root can give a directory to someone else.
  if (geteuid() == 0) {
    cases.push_back({"of another user", [&](const FallbackHome& f, const fs::path&) {
                       make_cache(f);
                       fs::create_directory(f.windows);
                       chmod(f.windows.c_str(), 0700);
                       // A failed ASSERT leaves only this lambda, not the test, so the loop would
                       // go on to its own checks for the case.
                       ASSERT_EQ(chown(f.windows.c_str(), 4242, 4242), 0);
                     }, &FallbackHome::windows, "belongs to another user"});
    cases.push_back({"a cache of another user", [&](const FallbackHome& f, const fs::path&) {
                       make_cache(f);
                       // 0755 gives no one but the owner write permission, so the refusal has to
                       // come from the owner and not from the mode.
                       chmod(f.cache.c_str(), 0755);
                       ASSERT_EQ(chown(f.cache.c_str(), 4242, 4242), 0);
                     }, &FallbackHome::cache, "belongs to another user"});
  }
  for (const Case& c : cases) {
    // The refusal is printed once for a path, so each case needs a path not refused before; with a
    // shared one the later cases would capture nothing.
    TemporaryDirectory temp;
    const FallbackHome fallback(temp.path());
    c.plant(fallback, temp.path() / "elsewhere");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(window_runtime_directory()) << c.name;
    // The second call must refuse again but print nothing: the captured text has to equal a single
    // refusal line.
    EXPECT_FALSE(window_runtime_directory()) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refusal(fallback.*c.refused, c.reason)) << c.name;
  }
}

TEST(WindowDirectory, IsRefusedWhenOthersCouldEnterItOrItIsNoDirectory) {
  TemporaryDirectory temp;
  const ScopedVariable runtime("XDG_RUNTIME_DIR", temp.path().string());
  const fs::path path = temp.path() / "selvane-windows";
  ::testing::internal::CaptureStderr();

  fs::create_directory(path);
  chmod(path.c_str(), 0755);
  EXPECT_FALSE(window_runtime_directory());
  fs::remove(path);

  fs::create_directory(temp.path() / "elsewhere");
  chmod((temp.path() / "elsewhere").c_str(), 0700);
  fs::create_directory_symlink(temp.path() / "elsewhere", path);
  EXPECT_FALSE(window_runtime_directory());
  // Removes the link and leaves its target, which frees the name for the plain file of the next
  // step.
  fs::remove(path);

  std::ofstream(path.string()) << "a file";
  EXPECT_FALSE(window_runtime_directory());
  // Said for the first refusal of the path only.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), refusal(path, "can be entered by other users"));
}

TEST(WireReader, NeverReadsPastThePayload) {
  wire::writer out;
  out.u32(7);
  out.text(u"abc");
  std::vector<std::uint8_t> bytes = out.bytes();
  // The number takes bytes 0 to 3 and the text's presence flag byte 4, so byte 5 is the low byte
  // of the unit count, changed here from 3 to 200.
  bytes[5] = 200;  // the text claims 200 units; 6 bytes follow
  wire::reader in(bytes);
  EXPECT_EQ(in.u32(), 7u);
  EXPECT_FALSE(in.text());
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.u32(), 0u);  // and nothing after a failed read

  wire::reader raw(out.bytes());
  // The payload is 4 + 1 + 4 + 6 = 15 bytes. Asking for 16, the smallest overrun, must give
  // nothing at all and not the 15 that are there.
  EXPECT_TRUE(raw.raw(out.bytes().size() + 1).empty());
  EXPECT_FALSE(raw.ok());
}

BOOL SELVANE_STDCALL count_hosts(HWND, LPARAM count) {
  // The LPARAM carries the address of the caller's counter. Returning TRUE afterwards keeps the
  // enumeration going to the next window.
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// A listing another process left in the directory, locked as by a live
// process, is believed no further than its bytes bear out.
TEST(WindowListing, IsReadNoFurtherThanItsBytes) {
  PrivateWindowDirectory windows;
  const std::string directory = *window_runtime_directory();
  const std::string name = directory + "/999999";
  // A plain empty file stands where a process's socket would be. Nothing can answer on it, so a
  // host counted below can only come from the .hosts file.
  std::ofstream(name + ".sock") << "";
  // Builds a listing of one host with one child whose title is the single unit "t"; the arguments
  // replace the true counts, which are all 1. The Z order value that ends a published listing is
  // left out, and the "whole" case still counts its host.
  const auto listing = [](std::uint32_t hosts, std::uint32_t children, std::uint32_t title_units) {
    wire::writer out;
    out.u32(hosts);
    out.u32(0x1234);    // a host
    out.u32(children);  // its children
    out.u32(0x5678);    // a child
    out.text(u"SELVANE_CMDPARSER");
    out.u8(1);  // the title: present,
    out.u32(title_units);  // its units
    out.raw(u"t", 2);
    return out.bytes();
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int hosts;
  };
  // A host counts once its children have been read in full. With 0xFFFFFFFF hosts declared, the
  // one complete host is still found before the bytes run out, giving 1; a child count or title
  // that runs past the end spoils the host it belongs to, giving 0.
  const Case cases[] = {
      {"whole", listing(1, 1, 1), 1},
      {"empty", {}, 0},
      {"more hosts than bytes", listing(0xFFFFFFFF, 1, 1), 1},
      {"more children than bytes", listing(1, 0xFFFFFFFF, 1), 0},
      {"a title past the end", listing(1, 1, 0x7FFFFFFF), 0},
  };
  for (const Case& c : cases) {
    {
      // The inner block closes the stream, so the bytes are in the file before EnumWindows reads
      // it.
      std::ofstream out(name + ".hosts", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    const int held = open((name + ".hosts").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file description, not to the process, so the lock held here
    // looks like another holder's to code that opens the file again in this same process. Closing
    // the descriptor below gives it up.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    int hosts = 0;
    EXPECT_TRUE(EnumWindows(&count_hosts, reinterpret_cast<LPARAM>(&hosts))) << c.name;
    EXPECT_EQ(hosts, c.hosts) << c.name;
    close(held);
    // Each case is a new listing: the directory changes with it.
    fs::remove(name + ".hosts");
  }
}

// Declared ahead because SetUp registers its address, while its body needs the complete fixture
// class.
LRESULT SELVANE_STDCALL recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A published window of this process, reached through its socket by a raw
// peer on another thread, as another process would.
class WindowSocket : public ::testing::Test {
 public:
  // A window procedure is a plain function with no way to the fixture object, so it finds the
  // vector through this. It is null outside a running test, and the procedure checks for that.
  static inline std::vector<std::vector<std::uint8_t>>* received = nullptr;

 protected:
  void SetUp() override {
    received = &copies;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &recording_procedure;
    wc.lpszClassName = wide(u"Selvane_CmdParser");
    ASSERT_NE(RegisterClassW(&wc), 0);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = wide(u"SelvaneSocketHost");
    ASSERT_NE(RegisterClassW(&wc), 0);
    host = CreateWindowExW(0, wide(u"SelvaneSocketHost"), wide(u"host"), 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
    // This child is what publishes the process: the sockets and the hosts file exist as long as it
    // does. The host comes first because it is the parent.
    child = CreateWindowExW(0, wide(u"Selvane_CmdParser"), wide(u"child"), WS_CHILD, 0, 0, 1, 1, host, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    socket_path = *process_socket_path(*window_runtime_directory(), getpid());
    message_socket_path = *process_file_path(*window_runtime_directory(), getpid(), message_socket_suffix);
    hosts_file_path = *process_file_path(*window_runtime_directory(), getpid(), hosts_file_suffix);
  }
  void TearDown() override {
    // Destroying the host takes the child with it. That comes before the classes are unregistered,
    // since a class with windows left cannot be.
    DestroyWindow(host);
    UnregisterClassW(wide(u"Selvane_CmdParser"), nullptr);
    UnregisterClassW(wide(u"SelvaneSocketHost"), nullptr);
    received = nullptr;
  }

  // One raw request; the answer's payload, or none when the peer closed the
  // connection without one. The calling thread pumps meanwhile.
  // `to` is the socket (by default the process's first one); `late` holds
  // the request back after connecting.
  std::optional<std::vector<std::uint8_t>> request(wire::kind kind, const std::vector<std::uint8_t>& payload,
                                                   std::optional<std::uint32_t> declared_length = std::nullopt,
                                                   const std::string& to = {},
                                                   std::chrono::milliseconds late = std::chrono::milliseconds(0)) {
    // The exchange blocks until the window procedure has run, and that needs this thread to pump,
    // so it goes to another thread. Capturing by reference works because the function does not
    // return before answer.get().
    auto answer = std::async(std::launch::async, [&]() -> std::optional<std::vector<std::uint8_t>> {
      bool stale = false;
      const int fd = wire::connect_socket(to.empty() ? socket_path : to, stale);
      if (fd < 0) return std::nullopt;
      wire::set_timeouts(fd, 10000);
      std::this_thread::sleep_for(late);
      // The header is written by hand so that its length can differ from what is sent;
      // wire::send_frame is not given a length of its own.
      const std::uint32_t header[3] = {wire::magic, static_cast<std::uint32_t>(kind),
                                       declared_length.value_or(static_cast<std::uint32_t>(payload.size()))};
      (void)!send(fd, header, sizeof header, MSG_NOSIGNAL);
      (void)!send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
      // With a made-up length the sending side is closed, so the receiver meets the end of the
      // data and does not wait for bytes that never come. The answer can still be read.
      if (declared_length) shutdown(fd, SHUT_WR);
      std::uint32_t answer_kind = 0;
      std::vector<std::uint8_t> bytes;
      const bool ok = wire::receive_frame(fd, answer_kind, bytes, 1024);
      close(fd);
      if (!ok) return std::nullopt;
      EXPECT_EQ(answer_kind, static_cast<std::uint32_t>(kind) | wire::answer_flag);
      return bytes;
    });
    // The server thread queues a sent message; this thread, the window's,
    // runs it when it pumps. A bounded wait, so a fault cannot hang the test.
    for (int i = 0; i < 1000 && answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i) {
      pollfd fd{message_fd(), POLLIN, 0};
      if (poll(&fd, 1, 0) > 0) pump_messages();
    }
    return answer.get();
  }

  std::vector<std::uint8_t> copy_data_message(std::vector<std::uint8_t> data, std::uint64_t word = 9,
                                              HWND to = nullptr) {
    wire::sent_message m;
    m.window = from_handle(to != nullptr ? to : child);
    m.message = WM_COPYDATA;
    m.has_copy_data = true;
    m.copy_data_word = word;
    // Set even when the data is empty, so an empty block still goes out as present, with a count
    // of 0.
    m.has_data = true;
    m.data = std::move(data);
    wire::writer out;
    wire::encode(out, m);
    return out.bytes();
  }

  // Declared first, so the private directory is in place before SetUp creates windows and is the
  // last member to be destroyed.
  PrivateWindowDirectory windows;
  std::vector<std::vector<std::uint8_t>> copies;
  HWND host = nullptr;
  HWND child = nullptr;
  std::string socket_path;
  std::string message_socket_path;
  std::string hosts_file_path;
};

LRESULT SELVANE_STDCALL recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA && WindowSocket::received != nullptr) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    const auto* data = static_cast<const std::uint8_t*>(copy->lpData);
    // The bytes are copied because lpData is only valid while the message is being handled.
    WindowSocket::received->emplace_back(data, data + copy->cbData);
    // The sum lets a sender check both fields from the answer alone: word 9 with 5 bytes gives 14.
    // Word 0 with no data gives 0, which the pair test uses as a refusal.
    return static_cast<LRESULT>(copy->dwData + copy->cbData);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(WindowSocket, ListsItsHostAndDeliversCopyDataWithExactlyItsBytes) {
  const auto hosts = request(wire::kind::list_hosts, {});
  ASSERT_TRUE(hosts);
  EXPECT_EQ(hosts->size(), 8u);
  wire::reader listed(*hosts);
  EXPECT_EQ(listed.u32(), 1u);  // count
  EXPECT_EQ(listed.u32(), from_handle(host));

  const auto answer = request(wire::kind::send_message, copy_data_message({1, 2, 3, 4, 5}));
  ASSERT_TRUE(answer);
  wire::reader in(*answer);
  EXPECT_EQ(in.u32(), static_cast<std::uint32_t>(wire::send_status::delivered));
  EXPECT_EQ(in.u64(), 14u);  // dwData 9 + cbData 5, the procedure's answer
  // The procedure ran on this thread inside request(), so the vector can be read without a lock.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0], (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(WindowSocket, ListsItsHostWithThePublishedChildren) {
  // A private child beside the published one is not listed.
  ASSERT_NE(CreateWindowExW(0, wide(u"SelvaneSocketHost"), wide(u"private"), WS_CHILD, 0, 0, 1, 1, host, nullptr,
                            nullptr, nullptr),
            nullptr);
  const auto listing = request(wire::kind::list_hosts_with_children, {});
  ASSERT_TRUE(listing);
  const std::u16string klass = u"SELVANE_CMDPARSER";  // folded
  const std::u16string title = u"child";
  // 16 bytes for the four numbers, 39 for the class of 17 units, 15 for the title of 5 and 8 for
  // the Z order: 78 in all.
  ASSERT_EQ(listing->size(), 4u + 4 + 4 + 4 + (1 + 4 + 2 * klass.size()) + (1 + 4 + 2 * title.size()) + 8);
  wire::reader in(*listing);
  EXPECT_EQ(in.u32(), 1u);                  // hosts
  EXPECT_EQ(in.u32(), from_handle(host));   // the host
  EXPECT_EQ(in.u32(), 1u);                  // its published children
  EXPECT_EQ(in.u32(), from_handle(child));  // the child
  EXPECT_EQ(in.text(), klass);              // its class
  EXPECT_EQ(in.text(), title);              // its title
  EXPECT_NE(in.u64(), 0u);                  // the host's place in the Z order
  EXPECT_EQ(in.remaining(), 0u);
}

TEST_F(WindowSocket, RefusesMessagesThatDoNotHoldWhatTheyDeclare) {
  std::vector<std::uint8_t> claims_more = copy_data_message({1, 2, 3, 4, 5});
  // Offset 26 is 4 + 4 + 8 + 1 + 8 + 1. The low byte of the count goes from 5 to 100 while the
  // frame's own length stays true, so only decoding the message can find the mismatch.
  claims_more[26] = 100;  // the data count, after window, message, wparam, flag, word, flag
  EXPECT_FALSE(request(wire::kind::send_message, claims_more));

  // A frame that promises more than it sends, and one above the limit.
  EXPECT_FALSE(request(wire::kind::send_message, copy_data_message({1}), 4096));
  EXPECT_FALSE(request(wire::kind::send_message, {}, static_cast<std::uint32_t>(wire::max_payload + 1)));
  EXPECT_TRUE(copies.empty());

  // The socket still serves.
  EXPECT_TRUE(request(wire::kind::list_hosts, {}));
}

TEST_F(WindowSocket, AnswersNoWindowForAWindowThatIsNotPublished) {
  wire::sent_message m;
  // The host is a real window of this process but not a published one. The request is well formed,
  // so it gets a status back, where a malformed one gets a closed connection.
  m.window = from_handle(host);
  m.message = WM_SETTEXT;
  m.text = u"x";
  wire::writer out;
  wire::encode(out, m);
  const auto answer = request(wire::kind::send_message, out.bytes());
  ASSERT_TRUE(answer);
  wire::reader in(*answer);
  EXPECT_EQ(in.u32(), static_cast<std::uint32_t>(wire::send_status::no_window));
}

TEST_F(WindowSocket, TheMessageSocketDeliversWhatArrivesAtOnceAndWhatComesLate) {
  for (const auto late : {std::chrono::milliseconds(0), std::chrono::milliseconds(200)}) {
    copies.clear();
    const auto answer = request(wire::kind::send_message, copy_data_message({7, 8}), std::nullopt,
                                message_socket_path, late);
    ASSERT_TRUE(answer) << late.count();
    wire::reader in(*answer);
    EXPECT_EQ(in.u32(), static_cast<std::uint32_t>(wire::send_status::delivered));
    EXPECT_EQ(in.u64(), 11u);  // dwData 9 + cbData 2
    EXPECT_EQ(copies, (std::vector<std::vector<std::uint8_t>>{{7, 8}}));
  }
  // It carries messages only.
  EXPECT_FALSE(request(wire::kind::list_hosts, {}, std::nullopt, message_socket_path));
  // Asked again with a delay, so that a request of the wrong kind is refused both when it arrives
  // at once and when it comes late.
  EXPECT_FALSE(request(wire::kind::list_hosts, {}, std::nullopt, message_socket_path, std::chrono::milliseconds(200)));
}

// Messages sent one after another on one connection, as `kinds` says; what
// each got back (none when the connection ended first), and whether the
// connection was still open after the last answer.
struct Conversation {
  std::vector<std::optional<std::vector<std::uint8_t>>> answers;
  bool open_after = false;
};

TEST_F(WindowSocket, KeepsTheConnectionForTheNextMessageOnlyWhenItsClientAsks) {
  using kinds = std::vector<wire::kind>;
  const auto keeping = wire::kind::send_message_keeping;
  const auto plain = wire::kind::send_message;
  struct Case {
    bool message_socket;
    kinds sent;
    std::size_t answered;  // how many of them get an answer
    bool open_after;
  };
  // A keeping message leaves the connection open and a plain one ends it after its answer. So in
  // keeping, plain, keeping the first two are answered and the third is not, and only the row
  // without a plain message ends with an open connection.
  const Case cases[] = {
      {true, {keeping, keeping, plain}, 3, false},
      {false, {keeping, keeping, plain}, 3, false},
      {true, {plain, keeping}, 1, false},
      {false, {keeping, plain, keeping}, 2, false},
      {true, {keeping, keeping}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.message_socket ? "message socket, " : "socket, ") << c.sent.size());
    copies.clear();
    std::vector<std::vector<std::uint8_t>> messages;
    // Message i holds i + 1 bytes of value 0x20 + i, so the second is 0x21 0x21. Length and
    // content both tell the messages apart, which shows a lost, repeated or reordered one.
    for (std::size_t i = 0; i < c.sent.size(); ++i) messages.push_back(copy_data_message(std::vector<std::uint8_t>(i + 1, static_cast<std::uint8_t>(0x20 + i))));
    auto talk = std::async(std::launch::async, [&]() -> Conversation {
      Conversation result;
      bool stale = false;
      const int fd = wire::connect_socket(c.message_socket ? message_socket_path : socket_path, stale);
      if (fd < 0) return result;
      wire::set_timeouts(fd, 10000);
      for (std::size_t i = 0; i < c.sent.size(); ++i) {
        std::uint32_t kind = 0;
        std::vector<std::uint8_t> payload;
        if (!wire::send_frame(fd, static_cast<std::uint32_t>(c.sent[i]), messages[i]) ||
            !wire::receive_frame(fd, kind, payload, 1024)) {
          result.answers.emplace_back();
          // Goes on after a failure so that there is one entry for each message sent; the size
          // check and the comparison by index below rely on that.
          continue;
        }
        EXPECT_EQ(kind, static_cast<std::uint32_t>(c.sent[i]) | wire::answer_flag);
        result.answers.emplace_back(payload);
      }
      // An open connection has nothing to read; a closed one reads its end.
      pollfd ready{fd, POLLIN, 0};
      // A poll result of 0 means that 200 ms passed with nothing to read, not even an end of the
      // connection.
      result.open_after = poll(&ready, 1, 200) == 0;
      close(fd);
      return result;
    });
    for (int i = 0; i < 1000 && talk.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i) {
      pollfd fd{message_fd(), POLLIN, 0};
      if (poll(&fd, 1, 0) > 0) pump_messages();
    }
    const Conversation talked = talk.get();
    ASSERT_EQ(talked.answers.size(), c.sent.size());
    // Filled from the answered messages only, so comparing it with copies also shows that an
    // unanswered message did not run.
    std::vector<std::vector<std::uint8_t>> delivered;
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      EXPECT_EQ(talked.answers[i].has_value(), i < c.answered) << i;
      if (!talked.answers[i]) continue;
      wire::reader in(*talked.answers[i]);
      EXPECT_EQ(in.u32(), static_cast<std::uint32_t>(wire::send_status::delivered)) << i;
      EXPECT_EQ(in.u64(), 9u + i + 1) << i;  // dwData 9 + cbData
      delivered.emplace_back(i + 1, static_cast<std::uint8_t>(0x20 + i));
    }
    // Each message ran once, in order; none after the connection ended.
    EXPECT_EQ(copies, delivered);
    EXPECT_EQ(talked.open_after, c.open_after);
  }
}

TEST_F(WindowSocket, APairDeliversItsSecondMessageOnlyWhenTheFirstAnswersOtherThanZero) {
  struct Case {
    const char* name;
    bool message_socket;
    std::uint64_t first_word;  // the procedure answers word + the data's length
    std::vector<std::uint8_t> first;
    bool second_to_another_window;
    std::optional<std::uint64_t> answer;  // none: closed unanswered
    std::size_t delivered;
  };
  // A taken pair answers 11, which is 9 + 2 from the first message, not the second's 5 + 3 = 8.
  // Word 0 with no data answers 0 and holds the second back. When the second names another window
  // the pair is dropped before even its first message runs.
  const Case cases[] = {
      {"taken, message socket", true, 9, {1, 2}, false, 11, 2},
      {"taken, socket", false, 9, {1, 2}, false, 11, 2},
      {"refused, message socket", true, 0, {}, false, 0, 1},
      {"refused, socket", false, 0, {}, false, 0, 1},
      {"the second for another window", true, 9, {1, 2}, true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copies.clear();
    std::vector<std::uint8_t> payload = copy_data_message(c.first, c.first_word);
    const std::vector<std::uint8_t> second =
        copy_data_message({7, 8, 9}, 5, c.second_to_another_window ? host : nullptr);
    // The two encoded messages stand back to back with no separator or length between them, so the
    // second begins where decoding the first ends.
    payload.insert(payload.end(), second.begin(), second.end());
    const auto answer =
        request(wire::kind::send_message_pair, payload, std::nullopt, c.message_socket ? message_socket_path : "");
    ASSERT_EQ(answer.has_value(), c.answer.has_value());
    if (answer) {
      wire::reader in(*answer);
      EXPECT_EQ(in.u32(), static_cast<std::uint32_t>(wire::send_status::delivered));
      EXPECT_EQ(in.u64(), *c.answer);
    }
    std::vector<std::vector<std::uint8_t>> expected;
    if (c.delivered >= 1) expected.push_back(c.first);
    if (c.delivered >= 2) expected.push_back({7, 8, 9});
    EXPECT_EQ(copies, expected);
  }
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as no bytes, which then fails the comparison with a listing
  // that is not empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WindowSocket, TheHostsFileListsWhatTheSocketListsAndFollowsTitles) {
  const auto listing = request(wire::kind::list_hosts_with_children, {});
  ASSERT_TRUE(listing);
  EXPECT_EQ(file_bytes(hosts_file_path), *listing);
  struct stat status {};
  ASSERT_EQ(stat(hosts_file_path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  ASSERT_TRUE(SetWindowTextW(child, wide(u"renamed")));
  const auto renamed = request(wire::kind::list_hosts_with_children, {});
  ASSERT_TRUE(renamed);
  // Shows that the socket's listing really changed; without it, a file and a listing that both
  // kept the old title would pass the next check.
  EXPECT_NE(*renamed, *listing);
  EXPECT_EQ(file_bytes(hosts_file_path), *renamed);
}

TEST_F(WindowSocket, GoesAwayWithTheLastPublishedWindow) {
  for (const std::string& path : {socket_path, message_socket_path, hosts_file_path}) EXPECT_TRUE(fs::exists(path));
  // Only the child goes; the host lives on until TearDown. The files have to be gone when
  // DestroyWindow returns, as nothing is pumped before the check.
  DestroyWindow(child);
  for (const std::string& path : {socket_path, message_socket_path, hosts_file_path}) EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace selvane::platform::posix
