// SPDX-License-Identifier: MIT
#pragma once

// The messages between the window sockets of two processes, and the socket
// calls they travel by.
//
// A client connects, writes a frame, reads the answer frame and closes; a
// message sent as send_message_keeping leaves the connection open for the
// client's next message instead, so the messages of one exchange between
// two processes share a connection. Nothing comes on a connection but the
// answer to a request. A frame is a 12-byte header (magic, kind,
// payload length; little-endian 32-bit each) and the payload. Payload
// fields are little-endian; a text is a presence byte, a count of UTF-16
// units and the units, without terminator.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvane::platform::posix::wire {

constexpr std::uint32_t magic = 0x314D5753;  // "SWM1"
constexpr std::uint32_t answer_flag = 0x80000000u;

enum class kind : std::uint32_t {
  list_hosts = 1,    // no payload; answer: count, then that many handles
  find_child = 2,    // parent, after, class text, title text; answer: handle or 0
  send_message = 3,  // window, message, wparam, message data; answer: status, result
  // No payload; answer: count, then per host its handle, the count of its
  // published children and per child its handle, folded class text and
  // title text; then per host, in the same order, its place in the Z order
  // (u64). Listings of earlier builds end before the places, and earlier
  // readers stop there.
  list_hosts_with_children = 4,
  // As send_message, and the receiver keeps the connection after its
  // answer for the next message of the same client, for a short while. A
  // request on a kept connection is answered whenever it was read; one the
  // receiver closed the connection before reading was not delivered, so the
  // client sends it again on a new connection. Processes of earlier builds
  // close the connection unanswered.
  send_message_keeping = 5,
  // Two messages for one window: the second is delivered only when the
  // first's result is not 0; answer: status, the first's result. A check
  // and what it permits cost one round trip. Processes of earlier builds
  // close the connection unanswered, having delivered neither.
  send_message_pair = 6,
};

// Status of an answer to send_message.
enum class send_status : std::uint32_t { delivered = 0, no_window = 1 };

// The largest payload a process reads from a peer. Requests are held to less
// by their receiver, all of them together (window_ipc.hpp): a WM_COPYDATA
// larger than that room does not cross processes.
constexpr std::size_t max_payload = 16u << 20;

class writer {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  void u32(std::uint32_t value);
  void u64(std::uint64_t value);
  void raw(const void* data, std::size_t size);
  // A null text writes only its absent presence byte.
  void text(const char16_t* text);
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads fields in order; once a read would pass the end, every read fails
// and ok() is false.
class reader {
 public:
  explicit reader(const std::vector<std::uint8_t>& bytes) : reader(bytes.data(), bytes.size()) {}
  reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::uint8_t u8();
  std::uint32_t u32();
  std::uint64_t u64();
  // `size` bytes, or an empty vector and a failed reader when fewer remain.
  std::vector<std::uint8_t> raw(std::size_t size);
  std::optional<std::u16string> text();
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::size_t remaining() const { return ok_ ? size_ - offset_ : 0; }

 private:
  bool take(void* out, std::size_t size);
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

// A message sent to a window of another process: WM_COPYDATA with its
// COPYDATASTRUCT and data bytes, or WM_SETTEXT with its text.
struct sent_message {
  std::uint32_t window = 0;  // the handle in the receiving process
  std::uint32_t message = 0;
  std::uint64_t wparam = 0;
  bool has_copy_data = false;  // WM_COPYDATA: whether lParam pointed to a structure
  std::uint64_t copy_data_word = 0;
  bool has_data = false;  // whether lpData pointed to data
  std::vector<std::uint8_t> data;
  std::optional<std::u16string> text;  // WM_SETTEXT
};

void encode(writer& out, const sent_message& message);
// False, with `message` partly filled, when the payload does not hold a
// whole message (and, for the last, nothing after it); the data is never
// more than the payload carries.
bool decode(reader& in, sent_message& message, bool last = true);

// Writes or reads exactly `size` bytes, going on after interruptions. False
// when the connection failed or ended first.
bool write_all(int fd, const void* data, std::size_t size);
bool read_exact(int fd, void* data, std::size_t size);
// The same for a file.
bool write_file(int fd, const void* data, std::size_t size);
bool read_file(int fd, void* data, std::size_t size);

// One frame as it goes on the connection: header and payload.
[[nodiscard]] std::vector<std::uint8_t> frame(std::uint32_t kind, const std::vector<std::uint8_t>& payload);

// Writes one frame. False when the connection failed.
bool send_frame(int fd, std::uint32_t kind, const std::vector<std::uint8_t>& payload);

// Reads one frame whose payload is at most `limit` bytes. The buffer grows
// with what arrives, so a large declared length costs nothing until its
// bytes come; nothing past the declared length is read. False on a short
// read, a bad magic or a payload above the limit.
bool receive_frame(int fd, std::uint32_t& kind, std::vector<std::uint8_t>& payload,
                   std::size_t limit);

// Connects to the socket at `path`. -1 when it fails; `stale` tells whether
// the socket exists without a listener, that is, its process is gone. A
// `timeout_ms` above 0 sets the connection's time-outs (set_timeouts) before
// it connects, so a request can follow the connect before the listener has
// taken it; with `send_only`, the time-out of sending (and connecting) only.
int connect_socket(const std::string& path, bool& stale, int timeout_ms = 0, bool send_only = false);

// Reads one frame whose payload is at most `limit` bytes (at most 64) in as
// few reads as it arrives in, for a short answer. False as receive_frame;
// `ended`, when given, tells whether the connection ended (or was reset)
// before the first byte.
bool receive_short_frame(int fd, std::uint32_t& kind, std::vector<std::uint8_t>& payload,
                         std::size_t limit, bool* ended = nullptr);

// Whether the peer of a connected socket runs as the calling user, and, when
// `pid` is not 0, is that process.
bool peer_is_same_user(int fd, pid_t pid = 0);

// Send and receive time-outs of a connection, in milliseconds.
void set_timeouts(int fd, int milliseconds);
void set_send_timeout(int fd, int milliseconds);

}  // namespace selvane::platform::posix::wire
