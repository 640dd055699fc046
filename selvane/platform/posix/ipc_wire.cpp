// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/ipc_wire.hpp"

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace selvane::platform::posix::wire {
namespace {

// Packs typed fields into length-prefixed frames and moves them over stream sockets between
// processes. A writer appends fields to a byte vector, and a reader takes them back in the same
// order, remembering the first failure so that decode can test once at the end. Sending puts a
// 12-byte header before the payload, and receiving checks that header before it trusts the length.
// Integers are copied as they lie in memory, which is why the host's byte order is asserted.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the frames are laid out for a little-endian host");

// Moves all `size` bytes by `step` (a read or write of what remains), going
// on after interruptions.
template <class Step>
bool whole(Step step, std::size_t size) {
  // `step` gets the count already moved, so each caller offsets its own pointer by it. A size of 0
  // succeeds without a call.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = step(done);
    // Tested before the general failure below, since an interrupted call moved nothing and can
    // simply be repeated. An expired time-out is not repeated and ends the transfer, as does a
    // return of 0.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // MSG_NOSIGNAL turns a write to a closed peer into a false result; without it SIGPIPE would by
  // default end the process.
  return whole([&](std::size_t done) { return send(fd, p + done, size - done, MSG_NOSIGNAL); }, size);
}

bool read_exact(int fd, void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(data);
  return whole([&](std::size_t done) { return recv(fd, p + done, size - done, 0); }, size);
}

bool write_file(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return whole([&](std::size_t done) { return write(fd, p + done, size - done); }, size);
}

bool read_file(int fd, void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(data);
  return whole([&](std::size_t done) { return read(fd, p + done, size - done); }, size);
}

void writer::u32(std::uint32_t value) { raw(&value, sizeof value); }

void writer::u64(std::uint64_t value) { raw(&value, sizeof value); }

void writer::raw(const void* data, std::size_t size) {
  if (size == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

// The presence byte keeps null apart from empty: null is the single byte 0, an empty text is 1 and
// a count of 0, and "ab" takes 1 + 4 + 4 = 9 bytes.
void writer::text(const char16_t* text) {
  u8(text != nullptr ? 1 : 0);
  if (text == nullptr) return;
  const std::size_t units = std::char_traits<char16_t>::length(text);
  u32(static_cast<std::uint32_t>(units));
  raw(text, units * sizeof(char16_t));
}

bool reader::take(void* out, std::size_t size) {
  // `offset_` never passes `size_`, so the subtraction cannot wrap, while adding a huge `size` to
  // the offset could.
  if (!ok_ || size_ - offset_ < size) {
    ok_ = false;
    return false;
  }
  if (size == 0) return true;
  std::memcpy(out, bytes_ + offset_, size);
  offset_ += size;
  return true;
}

std::uint8_t reader::u8() {
  std::uint8_t value = 0;
  return take(&value, sizeof value) ? value : 0;
}

std::uint32_t reader::u32() {
  std::uint32_t value = 0;
  return take(&value, sizeof value) ? value : 0;
}

std::uint64_t reader::u64() {
  std::uint64_t value = 0;
  return take(&value, sizeof value) ? value : 0;
}

std::vector<std::uint8_t> reader::raw(std::size_t size) {
  // Checked before the vector is allocated, so a false length from a peer costs no memory. After a
  // failure remaining() is 0, which refuses every size but 0.
  if (size > remaining()) {
    ok_ = false;
    return {};
  }
  std::vector<std::uint8_t> out(size);
  take(out.data(), size);
  return out;
}

std::optional<std::u16string> reader::text() {
  // An absent text and a failed read both give nullopt; only ok() tells them apart.
  if (u8() == 0) return std::nullopt;
  const std::uint32_t units = u32();
  // Dividing what remains avoids overflow in doubling the count: with 7 bytes left, at most 3
  // units pass.
  if (units > remaining() / sizeof(char16_t)) {
    ok_ = false;
    return std::nullopt;
  }
  std::u16string text(units, u'\0');
  take(text.data(), units * sizeof(char16_t));
  return text;
}

// The order of these calls is the wire format, and decode must read in exactly the same order.
// `has_data` travels beside the length so that a null pointer stays distinct from empty data.
void encode(writer& out, const sent_message& message) {
  out.u32(message.window);
  out.u32(message.message);
  out.u64(message.wparam);
  out.u8(message.has_copy_data ? 1 : 0);
  out.u64(message.copy_data_word);
  out.u8(message.has_data ? 1 : 0);
  out.u32(static_cast<std::uint32_t>(message.data.size()));
  out.raw(message.data.data(), message.data.size());
  out.text(message.text ? message.text->c_str() : nullptr);
}

bool decode(reader& in, sent_message& message, bool last) {
  message.window = in.u32();
  message.message = in.u32();
  message.wparam = in.u64();
  message.has_copy_data = in.u8() != 0;
  message.copy_data_word = in.u64();
  message.has_data = in.u8() != 0;
  message.data = in.raw(in.u32());
  message.text = in.text();
  // One test covers all the reads above, since a failed reader yields zeros and empty values. With
  // `last` false, the bytes left over stay in the reader for a following message.
  return in.ok() && (!last || in.remaining() == 0);
}

std::vector<std::uint8_t> frame(std::uint32_t kind, const std::vector<std::uint8_t>& payload) {
  writer out;
  out.u32(magic);
  out.u32(kind);
  out.u32(static_cast<std::uint32_t>(payload.size()));
  out.raw(payload.data(), payload.size());
  return out.bytes();
}

bool send_frame(int fd, std::uint32_t kind, const std::vector<std::uint8_t>& payload) {
  // Refused before any byte goes out, so the connection is still at a frame boundary.
  if (payload.size() > max_payload) return false;
  const std::uint32_t header[3] = {magic, kind, static_cast<std::uint32_t>(payload.size())};
  // Header and payload go in one call, so the peer wakes once for the frame
  // rather than once for the header and again for the payload.
  iovec parts[2] = {{const_cast<std::uint32_t*>(header), sizeof header},
                    {const_cast<std::uint8_t*>(payload.data()), payload.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = payload.empty() ? 1 : 2;
  ssize_t sent;
  do {
    sent = sendmsg(fd, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return false;
  // What a full socket buffer left over goes the ordinary way.
  auto done = static_cast<std::size_t>(sent);
  // The send stopped inside the header: after 5 bytes, the other 7 go first and then the whole
  // payload. After 20 bytes, the code below resumes at payload byte 8.
  if (done < sizeof header)
    return write_all(fd, reinterpret_cast<const std::uint8_t*>(header) + done, sizeof header - done) &&
           write_all(fd, payload.data(), payload.size());
  done -= sizeof header;
  return write_all(fd, payload.data() + done, payload.size() - done);
}

bool receive_frame(int fd, std::uint32_t& kind, std::vector<std::uint8_t>& payload,
                   std::size_t limit) {
  std::uint32_t header[3] = {};
  if (!read_exact(fd, header, sizeof header) || header[0] != magic || header[2] > limit) return false;
  kind = header[1];
  payload.clear();
  constexpr std::size_t chunk = 64 * 1024;
  // A payload of 150000 bytes is read as 65536, 65536 and 18928. On failure `payload` keeps a
  // partial, partly zeroed buffer.
  while (payload.size() < header[2]) {
    const std::size_t offset = payload.size();
    const std::size_t size = std::min<std::size_t>(chunk, header[2] - offset);
    payload.resize(offset + size);
    if (!read_exact(fd, payload.data() + offset, size)) return false;
  }
  return true;
}

bool receive_short_frame(int fd, std::uint32_t& kind, std::vector<std::uint8_t>& payload,
                         std::size_t limit, bool* ended) {
  if (ended != nullptr) *ended = false;
  constexpr std::size_t largest = 64;
  std::uint8_t frame[12 + largest];
  // This bound keeps header and payload within the 76 bytes of `frame`, whatever limit the caller
  // passes.
  limit = std::min(limit, largest);
  std::size_t have = 0;
  std::uint32_t header[3] = {};
  for (;;) {
    if (have >= sizeof header) {
      std::memcpy(header, frame, sizeof header);
      if (header[0] != magic || header[2] > limit) return false;
      if (have >= sizeof header + header[2]) break;
    }
    // Until the header is complete the whole free buffer is offered, so a short answer can arrive
    // in one read. Afterwards only the missing bytes are asked for: with an 8-byte payload and 15
    // bytes in, 5 more.
    const std::size_t wanted = have < sizeof header ? sizeof frame - have : sizeof header + header[2] - have;
    const ssize_t n = recv(fd, frame + have, std::min(wanted, sizeof frame - have), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // `errno` has meaning only when `n` is negative. A time-out, or an end after part of a
      // frame, leaves `ended` false.
      if (ended != nullptr) *ended = have == 0 && (n == 0 || errno == ECONNRESET);
      return false;
    }
    have += static_cast<std::size_t>(n);
  }
  // Nothing past the declared length was asked for once the header was in;
  // before that, a frame is answered alone, so nothing else can follow it.
  kind = header[1];
  payload.assign(frame + sizeof header, frame + sizeof header + header[2]);
  return true;
}

int connect_socket(const std::string& path, bool& stale, int timeout_ms, bool send_only) {
  stale = false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (timeout_ms > 0) {
    if (send_only)
      set_send_timeout(fd, timeout_ms);
    else
      set_timeouts(fd, timeout_ms);
  }
  int result;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Read before close(), which may change `errno`. A missing path gives a different error and is
    // not stale.
    stale = errno == ECONNREFUSED;
    close(fd);
    return -1;
  }
  return fd;
}

bool peer_is_same_user(int fd, pid_t pid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
    return false;
  // The kernel supplies these credentials, not the peer's own messages.
  return credentials.uid == geteuid() && (pid == 0 || credentials.pid == pid);
}

namespace {

// Splits the time because `tv_usec` must stay below a million: 1500 ms becomes 1 s and 500000 µs.
timeval duration(int milliseconds) {
  timeval limit{};
  limit.tv_sec = milliseconds / 1000;
  limit.tv_usec = (milliseconds % 1000) * 1000;
  return limit;
}

}  // namespace

// The limits apply to each socket call, not to a whole frame, so a peer that keeps sending small
// pieces can take longer in total.
void set_timeouts(int fd, int milliseconds) {
  const timeval limit = duration(milliseconds);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void set_send_timeout(int fd, int milliseconds) {
  const timeval limit = duration(milliseconds);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace selvane::platform::posix::wire
