// SPDX-License-Identifier: MIT
// The posix layer's default power-off backend against a fake system bus in
// a temporary directory; the real bus is never reached.

#include "selvane/platform/posix/login_manager.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bytes.hpp"
#include "tests/support/temporary_directory.hpp"

namespace selvane::platform::posix {
namespace {

using selvane::testing::bytes;
using Bytes = std::vector<std::uint8_t>;

// Tests the client that asks the login manager to power off by playing the system bus on a Unix
// socket. Small helpers build raw D-Bus messages and read lines and messages from the socket;
// FakeBus uses them on a second thread to hold one scripted conversation. The client's result is
// checked on the test thread, and the recorded call is compared byte for byte. call() waits for
// that thread, so auth() has to be read after it, as nothing else orders the two threads.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Adds no terminator; the message builders append the zero byte and the padding themselves.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// recv may deliver fewer bytes than asked, so it loops until all have come. A closed connection,
// an error and a timeout all give false, perhaps with part of the data filled in.
bool read_exact(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Takes one byte at a time so as not to swallow what follows the line: binary messages come right
// after BEGIN. Returns the line with its "\r\n", or what had arrived when the input ended or 1000
// bytes were reached.
std::string read_line(int fd) {
  std::string line;
  std::uint8_t c = 0;
  while (line.size() < 1000 && read_exact(fd, &c, 1)) {
    line.push_back(static_cast<char>(c));
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") break;
  }
  return line;
}

// The first 16 bytes hold the body length at offset 4 and the length of the header fields at 12,
// which together give the size of the rest. The lengths are copied in host order, so this expects
// a little-endian host. Empty on a short read.
Bytes read_message(int fd) {
  Bytes m(16);
  if (!read_exact(fd, m.data(), 16)) return {};
  std::uint32_t body = 0;
  std::uint32_t fields = 0;
  std::memcpy(&body, m.data() + 4, 4);
  std::memcpy(&fields, m.data() + 12, 4);
  // The header is padded to a multiple of 8, the body is not: 135 bytes of fields and a body of 4
  // give 158 / 8 * 8 + 4 = 156.
  m.resize((16 + fields + 7) / 8 * 8 + body);
  if (!read_exact(fd, m.data() + 16, m.size() - 16)) return {};
  return m;
}

// A method return to `serial`.
Bytes method_return(std::uint8_t serial) {
  return bytes({'l', 2, 0, 1, 0, 0, 0, 0, 10, 0, 0, 0, 8, 0, 0, 0,  // header, fields 8 bytes
                5, 1, 'u', 0, serial, 0, 0, 0});                    // REPLY_SERIAL
}

// The error name takes 8 + 39 + 1 = 48 bytes and the reply serial 8, which makes the 56 of the
// header.
Bytes access_denied(std::uint8_t serial) {
  return bytes({'l', 3, 0, 1, 0, 0, 0, 0, 12, 0, 0, 0, 56, 0, 0, 0}) +  // header, fields 56 bytes
         bytes({4, 1, 's', 0, 39, 0, 0, 0}) + text("org.freedesktop.DBus.Error.AccessDenied") + bytes({0}) +
         bytes({5, 1, 'u', 0, serial, 0, 0, 0});  // 64: REPLY_SERIAL
}

// The signal answers no call, so the client has to pass over it to find its reply. The fields end
// at 16 + 11 = 27, and five zeros pad the header to 32.
Bytes name_acquired_signal() {
  return bytes({'l', 4, 0, 1, 0, 0, 0, 0, 11, 0, 0, 0, 11, 0, 0, 0,  // header, fields 11 bytes
                1, 1, 'o', 0, 2, 0, 0, 0, '/', 'a', 0, 0, 0, 0, 0, 0});
}

// A bus that authenticates, takes Hello and the call, and answers the call
// with `answer` (after the Hello reply and a signal).
class FakeBus {
 public:
  explicit FakeBus(Bytes answer, bool accept_auth = true) {
    path_ = (directory_.path() / "bus").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    // The socket already listens here, so a client may connect as soon as the constructor returns.
    served_ = std::async(std::launch::async, [this, answer = std::move(answer), accept_auth] {
      Bytes call;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return call;
      // Bounds each receive, so a client that falls silent ends the conversation instead of
      // hanging the test.
      timeval limit{10, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      std::uint8_t nul = 1;
      read_exact(fd, &nul, 1);
      auth_ = read_line(fd);
      const std::string reply = accept_auth ? "OK 0123456789abcdef0123456789abcdef\r\n" : "REJECTED EXTERNAL\r\n";
      (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      if (accept_auth && read_line(fd) == "BEGIN\r\n") {
        hello_ = read_message(fd);
        call = read_message(fd);
        // Both messages are read before anything is answered, so the client must send its call
        // without waiting for the reply to Hello.
        const Bytes replies = method_return(1) + name_acquired_signal() + answer;
        (void)!send(fd, replies.data(), replies.size(), MSG_NOSIGNAL);
      }
      close(fd);
      return call;
    });
  }
  ~FakeBus() { close(listener_); }

  [[nodiscard]] const std::string& path() const { return path_; }
  // Blocks until the conversation is over, and may be called only once because get() empties the
  // future. The result is empty if the bus refused the authentication.
  Bytes call() { return served_.get(); }
  [[nodiscard]] const std::string& auth() const { return auth_; }

 private:
  selvane::testing::TemporaryDirectory directory_;
  std::string path_;
  int listener_ = -1;
  std::string auth_;
  Bytes hello_;
  // Declared last and so destroyed first: its destructor waits for the thread, which still uses
  // the other members.
  std::future<Bytes> served_;
};

TEST(LoginManager, ThePowerOffCallIsLaidOutByteByByte) {
  const Bytes expected =
      bytes({'l', 1, 0, 1,       // little-endian method call, no flags, version 1
             4, 0, 0, 0,         // 4: body length
             2, 0, 0, 0,         // 8: serial
             135, 0, 0, 0}) +    // 12: header fields, 135 bytes
      bytes({1, 1, 'o', 0, 23, 0, 0, 0}) + text("/org/freedesktop/login1") + bytes({0}) +  // 16: PATH
      bytes({2, 1, 's', 0, 30, 0, 0, 0}) + text("org.freedesktop.login1.Manager") + bytes({0, 0}) +  // 48
      bytes({3, 1, 's', 0, 8, 0, 0, 0}) + text("PowerOff") + bytes({0, 0, 0, 0, 0, 0, 0, 0}) +  // 88: MEMBER
      bytes({6, 1, 's', 0, 22, 0, 0, 0}) + text("org.freedesktop.login1") + bytes({0, 0}) +  // 112
      bytes({8, 1, 'g', 0, 1, 'b', 0, 0}) +  // 144: SIGNATURE "b"
      bytes({0, 0, 0, 0});                    // 152: interactive = false
  // Serial 2, because Hello went out as 1.
  EXPECT_EQ(power_off_call(2), expected);
}

TEST(LoginManager, AMethodReturnIsAnAcceptedRequest) {
  FakeBus bus(method_return(2));
  EXPECT_TRUE(ask_login_manager_to_power_off(bus.path()));
  EXPECT_EQ(bus.call(), power_off_call(2));
  // The user id travels as the hex codes of its decimal digits: 1000 becomes "31303030".
  EXPECT_EQ(bus.auth(), "AUTH EXTERNAL " + [] {
    std::string hex;
    for (const char c : std::to_string(geteuid())) hex += "3" + std::string(1, c);
    return hex;
  }() + "\r\n");
}

TEST(LoginManager, ARefusalOrNoBusIsFalse) {
  {
    FakeBus bus(access_denied(2));
    EXPECT_FALSE(ask_login_manager_to_power_off(bus.path()));
  }
  {
    FakeBus bus({}, false);
    EXPECT_FALSE(ask_login_manager_to_power_off(bus.path()));
  }
  {
    // The bus answers something else and closes.
    FakeBus bus(method_return(7));
    // Serial 7 belongs to neither Hello nor the call, so the client meets the end of the stream
    // without an answer.
    EXPECT_FALSE(ask_login_manager_to_power_off(bus.path()));
  }
  selvane::testing::TemporaryDirectory empty;
  EXPECT_FALSE(ask_login_manager_to_power_off((empty.path() / "no-bus").string()));
}

TEST(LoginManager, TheBusAddressComesFromTheEnvironment) {
  const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Copied before setenv, which may invalidate the pointer from getenv.
  const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/run/my%20bus/socket,guid=42", 1);
  EXPECT_EQ(system_bus_socket_path(), "/run/my bus/socket");
  // An address without a path= falls back to the default socket, just as an unset variable does.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:abstract=/tmp/dbus-x", 1);
  EXPECT_EQ(system_bus_socket_path(), "/run/dbus/system_bus_socket");
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  EXPECT_EQ(system_bus_socket_path(), "/run/dbus/system_bus_socket");
  if (previous) setenv("DBUS_SYSTEM_BUS_ADDRESS", previous->c_str(), 1);
}

}  // namespace
}  // namespace selvane::platform::posix
