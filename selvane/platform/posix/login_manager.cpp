// SPDX-License-Identifier: MIT
// A minimal D-Bus client for one request: little-endian messages, the
// EXTERNAL authentication, Hello, then the call, reading replies until the
// one to the call arrives. Every length read from the bus is checked against
// what was read.

#include "selvane/platform/posix/login_manager.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "selvane/platform/posix/ipc_wire.hpp"

namespace selvane::platform::posix {
namespace {

// Applies to each blocking send or receive, not to the exchange as a whole.
constexpr int bus_timeout_ms = 10000;
constexpr std::uint8_t method_call = 1;
constexpr std::uint8_t method_return = 2;
constexpr std::uint8_t error_reply = 3;
constexpr std::uint8_t field_path = 1;
constexpr std::uint8_t field_interface = 2;
constexpr std::uint8_t field_member = 3;
constexpr std::uint8_t field_reply_serial = 5;
constexpr std::uint8_t field_destination = 6;
constexpr std::uint8_t field_signature = 8;

// Alignment is counted from the first byte of the buffer, so one builder holds exactly one
// message, begun at its header.
class message_builder {
 public:
  void align(std::size_t n) {
    while (bytes.size() % n != 0) bytes.push_back(0);
  }
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u32(std::uint32_t v) {
    align(4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The length leaves out the closing zero byte: "Hello" is written as 5, its five letters and a
  // 0.
  void string(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  void signature(const std::string& s) {
    u8(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  // An entry starts on an 8-byte boundary with its code and a one-character signature. These take
  // 4 bytes (path: 1, 1, 'o', 0), so a string length follows without padding. A signature value
  // has a one-byte length instead and needs no alignment.
  void field(std::uint8_t code, char type, const std::string& value) {
    align(8);
    u8(code);
    signature(std::string(1, type));
    if (type == 'g')
      signature(value);
    else
      string(value);
  }
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> call(std::uint32_t serial, const std::string& destination, const std::string& path,
                               const std::string& interface, const std::string& member, bool with_false_argument) {
  message_builder m;
  m.u8('l');
  m.u8(method_call);
  m.u8(0);  // flags
  m.u8(1);  // protocol version
  // A D-Bus boolean takes 4 bytes.
  m.u32(with_false_argument ? 4 : 0);  // body length
  m.u32(serial);
  m.u32(0);  // header field array length, patched below
  const std::size_t fields_start = m.bytes.size();
  m.field(field_path, 'o', path);
  m.field(field_interface, 's', interface);
  m.field(field_member, 's', member);
  m.field(field_destination, 's', destination);
  if (with_false_argument) m.field(field_signature, 'g', "b");
  // Measured before the padding to 8, which the array length must not include. The length field
  // sits at offset 12, after four single bytes and two 32-bit values.
  const auto fields_length = static_cast<std::uint32_t>(m.bytes.size() - fields_start);
  std::memcpy(m.bytes.data() + 12, &fields_length, 4);
  m.align(8);
  if (with_false_argument) m.u32(0);  // interactive: false, never ask the user
  return m.bytes;
}

using wire::read_exact;
using wire::write_all;

// Reads a byte at a time so that nothing after the line end is taken from the socket. The returned
// line keeps its "\r\n"; 512 bytes without one count as failure.
std::optional<std::string> read_line(int fd) {
  std::string line;
  while (line.size() < 512) {
    std::uint8_t c = 0;
    if (!read_exact(fd, &c, 1)) return std::nullopt;
    line.push_back(static_cast<char>(c));
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return line;
  }
  return std::nullopt;
}

// The caller makes sure that 4 bytes remain at the offset. The copy allows any alignment and takes
// the bytes in host order.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

struct reply {
  std::uint8_t type = 0;
  // Empty for a message without the field, such as a signal, and then equal to no serial.
  std::optional<std::uint32_t> reply_serial;
};

// The REPLY_SERIAL header field, if the fields before it can be walked.
std::optional<std::uint32_t> find_reply_serial(const std::vector<std::uint8_t>& m, std::size_t end) {
  std::size_t pos = 16;
  auto align = [&](std::size_t n) { pos = (pos + n - 1) / n * n; };
  while (true) {
    align(8);
    // Also the normal way out when the last field has been passed without a match.
    if (pos + 3 > end) return std::nullopt;
    const std::uint8_t code = m[pos];
    const std::uint8_t signature_length = m[pos + 1];
    if (signature_length != 1 || pos + 4 > end) return std::nullopt;
    const char type = static_cast<char>(m[pos + 2]);
    // Skips the code, the signature length, the type and its zero byte. A field at 16 with type
    // 'u' has its value at 20.
    pos += 4;
    switch (type) {
      case 'u':
        align(4);
        if (pos + 4 > end) return std::nullopt;
        if (code == field_reply_serial) return u32_at(m, pos);
        pos += 4;
        break;
      case 's':
      case 'o': {
        align(4);
        if (pos + 4 > end) return std::nullopt;
        const std::uint32_t length = u32_at(m, pos);
        // The check before it keeps this subtraction from wrapping, and comparing this way avoids
        // adding an unchecked length to the position.
        if (length > end - pos - 4) return std::nullopt;
        pos += 4 + static_cast<std::size_t>(length) + 1;
        break;
      }
      case 'g':
        if (pos + 1 > end) return std::nullopt;
        pos += 1 + static_cast<std::size_t>(m[pos]) + 1;
        break;
      default:
        // The size of a value of another type is not known here, so the walk cannot step over it.
        return std::nullopt;
    }
  }
}

// Takes a whole message off the socket, body included, so that the next call starts at a header.
// The fixed 16 bytes come first because they hold both lengths.
std::optional<reply> read_message(int fd) {
  constexpr std::size_t limit = 1u << 20;
  std::vector<std::uint8_t> m(16);
  if (!read_exact(fd, m.data(), 16) || m[0] != 'l') return std::nullopt;
  const std::uint32_t body_length = u32_at(m, 4);
  const std::uint32_t fields_length = u32_at(m, 12);
  if (body_length > limit || fields_length > limit) return std::nullopt;
  const std::size_t fields_end = 16 + static_cast<std::size_t>(fields_length);
  // The fields are padded to 8 before the body: with 45 bytes of fields and a body of 4, the
  // fields end at 61, the body starts at 64 and the total is 68.
  const std::size_t total = (fields_end + 7) / 8 * 8 + body_length;
  m.resize(total);
  if (!read_exact(fd, m.data() + 16, total - 16)) return std::nullopt;
  reply r;
  r.type = m[1];
  r.reply_serial = find_reply_serial(m, fields_end);
  return r;
}

std::string hex_of(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type keeps the shifted index from 0 to 15 for bytes above 127 too. User id 1000,
  // as text, gives "31303030".
  for (const unsigned char c : text) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

}  // namespace

std::string system_bus_socket_path() {
  if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
    const std::string text = address;
    const std::string prefix = "unix:path=";
    if (text.compare(0, prefix.size(), prefix) == 0) {
      std::string path = text.substr(prefix.size());
      // A comma starts another key of the same address and a semicolon another address, so just
      // the first path is used.
      path = path.substr(0, path.find_first_of(",;"));
      // Percent-escapes are the one escaping a D-Bus address uses.
      std::string unescaped;
      for (std::size_t i = 0; i < path.size(); ++i) {
        // An escape needs two characters after the percent sign; a shorter rest is copied as it
        // stands. "%20" becomes a space.
        if (path[i] == '%' && i + 2 < path.size()) {
          unescaped.push_back(static_cast<char>(std::strtol(path.substr(i + 1, 2).c_str(), nullptr, 16)));
          i += 2;
        } else {
          unescaped.push_back(path[i]);
        }
      }
      if (!unescaped.empty()) return unescaped;
    }
  }
  return "/run/dbus/system_bus_socket";
}

std::vector<std::uint8_t> power_off_call(std::uint32_t serial) {
  return call(serial, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
              "PowerOff", true);
}

bool ask_login_manager_to_power_off(const std::string& socket_path) {
  bool stale = false;
  const int fd = wire::connect_socket(socket_path, stale);
  if (fd < 0) return false;
  wire::set_timeouts(fd, bus_timeout_ms);
  // The protocol opens with a zero byte, built separately because a literal starting with it would
  // convert to an empty string.
  const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hex_of(std::to_string(geteuid())) + "\r\n";
  bool accepted = false;
  if (write_all(fd, auth.data(), auth.size())) {
    const auto answer = read_line(fd);
    const std::string begin = "BEGIN\r\n";
    const auto hello = call(1, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", false);
    const auto request = power_off_call(2);
    // The chain stops at the first failure, so no message is sent unless the bus has accepted the
    // authentication. The call goes out without waiting for the Hello reply, which the loop below
    // skips.
    if (answer && answer->compare(0, 3, "OK ") == 0 && write_all(fd, begin.data(), begin.size()) &&
        write_all(fd, hello.data(), hello.size()) && write_all(fd, request.data(), request.size())) {
      // The bus sends the Hello reply and a signal or two before the answer.
      for (int i = 0; i < 32; ++i) {
        const auto r = read_message(fd);
        if (!r) break;
        // Serial 2 is the one given to the request above. The Hello reply answers serial 1 and is
        // passed over; an error reply to 2 ends the wait with false.
        if ((r->type == method_return || r->type == error_reply) && r->reply_serial == 2u) {
          accepted = r->type == method_return;
          break;
        }
      }
    }
  }
  close(fd);
  return accepted;
}

}  // namespace selvane::platform::posix
