// SPDX-License-Identifier: MIT
#include "selvane/trace/trace_format.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "selvane/boundary/function_list.hpp"

namespace selvane::engine::trace {
namespace {

// No record or buffer of the engine's, nor all those of one call, comes
// near this; a frame whose blocks say more is damage, and no reader makes
// room for it.
constexpr std::uint32_t largest_block = 64u << 20;

// Appends to one byte buffer in the order of the calls, and Decoder below reads back in that same
// order. Nothing in the bytes names a field, so a change to one of the two needs the same change
// in the other, and a new trace_format_version.
class Encoder {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) { little(v, 2); }
  void u32(std::uint32_t v) { little(v, 4); }
  void u64(std::uint64_t v) { little(v, 8); }
  // Records are mostly text fields with room to spare: runs of zeros are
  // counted, not written. A block is its length, then pairs of a count of
  // zeros and a count of bytes that follow as they are.
  void block(const std::vector<std::uint8_t>& b) {
    u32(static_cast<std::uint32_t>(b.size()));
    // Example: 7, ten zeros, 9 becomes a length of 12, the pair 0 and 1 with the byte 7, then the
    // pair 10 and 1 with the byte 9. Each pass skips a zero or writes a byte, so no pair is 0 and
    // 0, which Decoder::block() refuses.
    std::size_t at = 0;
    while (at < b.size()) {
      std::size_t zeros = 0;
      while (at + zeros < b.size() && b[at + zeros] == 0) ++zeros;
      std::size_t literal = at + zeros;
      // A literal run ends at eight zeros in a row, or at the end.
      std::size_t quiet = 0;
      // A new pair costs 8 bytes, so a shorter run of zeros is cheaper left in the literal: 7, 0,
      // 0 at the end goes out as a literal of three bytes.
      while (literal < b.size() && quiet < 8) {
        quiet = b[literal] == 0 ? quiet + 1 : 0;
        ++literal;
      }
      // Steps back over the eight zeros, so that the next pass counts them with those that follow.
      // The literal began with a byte that is not zero, so it keeps at least that one.
      if (quiet == 8) literal -= 8;
      u32(static_cast<std::uint32_t>(zeros));
      u32(static_cast<std::uint32_t>(literal - at - zeros));
      bytes_.insert(bytes_.end(), b.begin() + static_cast<std::ptrdiff_t>(at + zeros),
                    b.begin() + static_cast<std::ptrdiff_t>(literal));
      at = literal;
    }
  }
  void text(const std::string& t) {
    u32(static_cast<std::uint32_t>(t.size()));
    bytes_.insert(bytes_.end(), t.begin(), t.end());
  }
  void memory(const Memory& m) {
    u8(m.flags);
    // A null pointer ends after its flags, whatever else they say; Decoder::memory() stops at the
    // same place.
    if (m.is_null()) return;
    if (m.has_before()) block(m.before);
    if (m.has_after()) block(m.after);
  }
  void value(const Value& v) {
    u8(static_cast<std::uint8_t>(v.kind));
    if (v.kind == Value::Kind::scalar) {
      u8(static_cast<std::uint8_t>(v.type));
      u64(v.bits);
    } else if (v.kind == Value::Kind::memory) {
      memory(v.memory);
    }
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  void little(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// Reads inside [at, end) only; a read past the end fails and leaves the
// reader failed.
class Decoder {
 public:
  // `budget`, when given, is what the whole file may still take in memory
  // (expansion_budget()); every frame, value and block is paid from it.
  Decoder(const unsigned char* at, const unsigned char* end, std::size_t* budget = nullptr)
      : at_(at), end_(end), budget_(budget) {
    // Zeros compress well, but not without bound: what a frame's blocks
    // expand to stays within a multiple of the frame.
    const auto length = static_cast<std::size_t>(end - at);
    // A frame of 1000 bytes may expand to 1000 * 1024 + 65536 = 1089536 bytes; one of 65472 bytes
    // just reaches largest_block.
    room_ = std::min<std::size_t>(largest_block, length * 1024 + (std::size_t{64} << 10));
  }
  bool failed() const { return failed_; }
  bool over_budget() const { return over_budget_; }
  // Takes `bytes` of memory from the file's budget; fails when it has not
  // that much left.
  bool pay(std::size_t bytes) {
    if (failed_ || budget_ == nullptr) return !failed_;
    if (bytes > *budget_) {
      // Both flags are set: `failed_` stops the reading, `over_budget_` lets read() tell a trace
      // that is too large from a damaged one.
      failed_ = over_budget_ = true;
      return false;
    }
    *budget_ -= bytes;
    return true;
  }
  bool done() const { return at_ == end_; }
  std::uint64_t little(int count) {
    // A failed reader stays failed and answers 0, so callers can read several fields in a row and
    // ask failed() once at the end. A read that does not fit takes no bytes.
    if (failed_ || end_ - at_ < count) {
      failed_ = true;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v |= std::uint64_t{at_[i]} << (8 * i);
    at_ += count;
    return v;
  }
  std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
  std::uint64_t u64() { return little(8); }
  std::vector<std::uint8_t> block() {
    const std::uint32_t size = u32();
    // The zeros a frame's blocks stand for count together: a small file
    // cannot make the reader fill the memory.
    if (failed_ || size > room_ - expanded_) {
      failed_ = true;
      return {};
    }
    // Paid before the vector is made, so a length the budget cannot carry takes no memory. When
    // this fails, pay() has already marked the reader failed.
    if (!pay(size)) return {};
    expanded_ += size;
    std::vector<std::uint8_t> out(size, 0);
    std::size_t at = 0;
    while (at < size && !failed_) {
      const std::uint32_t zeros = u32();
      const std::uint32_t literal = u32();
      // The order matters: `zeros` is known to fit before it is taken from what is left, so the
      // second subtraction cannot wrap. A pair of 0 and 0 is refused because it would not move
      // `at` forward.
      if (failed_ || zeros > size - at || literal > size - at - zeros ||
          static_cast<std::size_t>(end_ - at_) < literal || zeros + literal == 0) {
        failed_ = true;
        return {};
      }
      at += zeros;
      std::copy(at_, at_ + literal, out.begin() + static_cast<std::ptrdiff_t>(at));
      at_ += literal;
      at += literal;
    }
    return out;
  }
  std::string text() {
    const std::uint32_t size = u32();
    // The size is checked against the bytes left before the string is made, so the text takes no
    // more memory than its input. It is not paid from the budget.
    if (failed_ || static_cast<std::size_t>(end_ - at_) < size) {
      failed_ = true;
      return {};
    }
    std::string out(at_, at_ + size);
    at_ += size;
    return out;
  }
  Memory memory() {
    Memory m;
    m.flags = u8();
    if (m.is_null()) return m;
    if (m.has_before()) m.before = block();
    if (m.has_after()) m.after = block();
    return m;
  }
  Value value() {
    Value v;
    const std::uint8_t kind = u8();
    if (kind > 2) {
      failed_ = true;
      return v;
    }
    v.kind = static_cast<Value::Kind>(kind);
    if (v.kind == Value::Kind::scalar) {
      v.type = static_cast<scalar_type>(u8());
      v.bits = u64();
    } else if (v.kind == Value::Kind::memory) {
      v.memory = memory();
    }
    return v;
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
  std::size_t* budget_;
  std::size_t room_ = 0;
  std::size_t expanded_ = 0;
  bool failed_ = false;
  bool over_budget_ = false;
};

// Magic 8, version 4, flags 4, pointer width 4 and label length 4 make 24; the label's bytes and
// then the first frame follow.
constexpr std::size_t header_fixed_bytes = 24;
// No frame of the engine's records comes near this; a length above it is a
// damaged prefix, not a frame.
constexpr std::uint32_t largest_frame = 256u << 20;

// Decodes one frame's body; `in` must span exactly that body. The fields are read without a test
// after each one, since a failed reader answers 0, and the last line decides.
bool decode_body(Decoder& in, Frame& frame) {
  // The frame itself is paid for first, so a file of many tiny frames is held to the budget as
  // well as one of large blocks.
  if (!in.pay(sizeof(Frame))) return false;
  const std::uint8_t kind = in.u8();
  if (kind < 1 || kind > 5) return false;
  frame.kind = static_cast<frame_kind>(kind);
  frame.thread = in.u32();
  frame.begin_sequence = in.u64();
  frame.end_sequence = in.u64();
  frame.time_ns = in.u64();
  frame.duration_ns = in.u64();
  switch (frame.kind) {
    case frame_kind::call: {
      frame.function = in.u16();
      const std::uint8_t count = in.u8();
      // The count is one byte in the file but can ask for 255 values in memory, so their room is
      // paid before it is reserved.
      if (!in.pay(std::size_t{count} * sizeof(Value))) return false;
      frame.arguments.reserve(count);
      for (std::uint8_t i = 0; i < count && !in.failed(); ++i) frame.arguments.push_back(in.value());
      frame.result = in.value();
      break;
    }
    case frame_kind::notification:
      frame.message = in.u32();
      frame.wparam = in.u64();
      frame.lparam = in.u64();
      frame.payload = in.memory();
      frame.answer = static_cast<std::int64_t>(in.u64());
      break;
    case frame_kind::epg_event: frame.payload = in.memory(); break;
    case frame_kind::video_window:
      frame.window = in.u64();
      frame.message = in.u32();
      frame.wparam = in.u64();
      frame.lparam = in.u64();
      frame.answer = static_cast<std::int64_t>(in.u64());
      break;
    case frame_kind::dropped: frame.dropped = in.u64(); break;
  }
  // Bytes left over are damage too: the kind's fields must use up the body to its last byte.
  return !in.failed() && in.done();
}

}  // namespace

// The table is expanded from engine_functions.def, so an index is a place in that list, and a
// recorded index means the same function only while that order stays. The views point at string
// literals and stay valid.
FunctionText function_text(std::size_t index) {
  static constexpr FunctionText texts[] = {
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) {#Name, #Result, #Params},
#include "selvane/boundary/engine_functions.def"
  };
  if (index >= std::size(texts)) return {};
  return texts[index];
}

// Example: "(int a, int b)" is cut into "int a" and " int b"; for i = 1 the walk back from the end
// of the second piece stops in front of "b". Pieces are cut at commas, so a parameter's type must
// not hold one.
std::string parameter_name(std::size_t index, std::size_t i) {
  // The parameters are "(type name, type name)": a name is the last word
  // before each comma and before the closing parenthesis.
  const std::string_view list = function_text(index).parameters;
  std::size_t at = 0;
  std::size_t n = 0;
  while (at + 1 < list.size()) {
    std::size_t end = list.find(',', at + 1);
    if (end == std::string_view::npos) end = list.size() - 1;
    std::string_view piece = list.substr(at + 1, end - at - 1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    std::size_t word = piece.size();
    while (word > 0 && (std::isalnum(static_cast<unsigned char>(piece[word - 1])) != 0 || piece[word - 1] == '_'))
      --word;
    if (n == i && word < piece.size()) return std::string(piece.substr(word));
    ++n;
    at = end;
  }
  return "argument " + std::to_string(i + 1);
}

std::vector<std::uint8_t> encode_header(const Header& header) {
  Encoder out;
  for (const char c : trace_magic) out.u8(static_cast<std::uint8_t>(c));
  out.u32(header.version);
  out.u32(header.flags);
  out.u32(header.pointer_bits);
  out.text(header.session);
  return std::move(out.bytes());
}

std::vector<std::uint8_t> encode_frame(const Frame& frame) {
  // One buffer: the length goes in front once the body is written.
  Encoder body;
  body.bytes().reserve(256);
  // Holds the place of the length; the loop at the end overwrites these four bytes.
  body.u32(0);
  body.u8(static_cast<std::uint8_t>(frame.kind));
  body.u32(frame.thread);
  body.u64(frame.begin_sequence);
  body.u64(frame.end_sequence);
  body.u64(frame.time_ns);
  body.u64(frame.duration_ns);
  switch (frame.kind) {
    case frame_kind::call:
      body.u16(frame.function);
      body.u8(static_cast<std::uint8_t>(frame.arguments.size()));
      for (const Value& v : frame.arguments) body.value(v);
      body.value(frame.result);
      break;
    case frame_kind::notification:
      body.u32(frame.message);
      body.u64(frame.wparam);
      body.u64(frame.lparam);
      body.memory(frame.payload);
      body.u64(static_cast<std::uint64_t>(frame.answer));
      break;
    case frame_kind::epg_event: body.memory(frame.payload); break;
    case frame_kind::video_window:
      body.u64(frame.window);
      body.u32(frame.message);
      body.u64(frame.wparam);
      body.u64(frame.lparam);
      body.u64(static_cast<std::uint64_t>(frame.answer));
      break;
    case frame_kind::dropped: body.u64(frame.dropped); break;
  }
  std::vector<std::uint8_t>& bytes = body.bytes();
  // The prefix does not count itself: a frame of kind dropped has a body of 37 + 8 = 45 bytes, and
  // 45 is what goes in front.
  const auto length = static_cast<std::uint32_t>(bytes.size() - 4);
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  return std::move(bytes);
}

Contents read(std::string_view bytes) {
  Contents contents;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = begin + bytes.size();
  // The size is checked first, so the fixed fields are there to read and just the label can be cut
  // short below.
  if (bytes.size() < header_fixed_bytes || bytes.substr(0, trace_magic.size()) != trace_magic) {
    contents.error = "not a trace file: no trace header at its start";
    return contents;
  }
  Decoder header(begin + trace_magic.size(), end);
  contents.header.version = header.u32();
  contents.header.flags = header.u32();
  contents.header.pointer_bits = header.u32();
  const std::string session = header.text();
  if (header.failed()) {
    contents.error = "the trace header is cut short";
    return contents;
  }
  contents.header.session = session;
  // Tested after the header is decoded, so the message can name the file's version. `header_read`
  // stays false here, though the header's fields are filled.
  if (contents.header.version != trace_format_version) {
    contents.error = "trace format version " + std::to_string(contents.header.version) +
                     " is not the version this build reads (" + std::to_string(trace_format_version) + ")";
    return contents;
  }
  contents.header_read = true;
  std::size_t budget = expansion_budget(bytes.size());
  std::size_t at = header_fixed_bytes + session.size();
  while (at < bytes.size()) {
    const std::size_t number = contents.frames.size() + 1;
    const std::string where = "frame " + std::to_string(number) + " at offset " + std::to_string(at);
    if (bytes.size() - at < 4) {
      contents.error = where + ": the file ends inside the frame's length (cut)";
      return contents;
    }
    Decoder prefix(begin + at, end);
    const std::uint32_t length = prefix.u32();
    // Tested before the file's end, so a prefix with a wild number is called damaged, not cut.
    if (length > largest_frame) {
      contents.error = where + ": a length of " + std::to_string(length) + " bytes (damaged)";
      return contents;
    }
    if (bytes.size() - at - 4 < length) {
      contents.error = where + ": the frame has " + std::to_string(length) + " bytes, the file only " +
                       std::to_string(bytes.size() - at - 4) + " more (cut)";
      return contents;
    }
    Frame frame;
    frame.number = number;
    frame.offset = at;
    // Bounded by the frame's own length, so a damaged body cannot read into the frame after it.
    // The budget is the same for the whole file and shrinks from frame to frame.
    Decoder body(begin + at + 4, begin + at + 4 + length, &budget);
    if (!decode_body(body, frame)) {
      if (body.over_budget()) {
        contents.too_large = true;
        contents.error = where + ": the frames expand past " + std::to_string(expansion_budget(bytes.size())) +
                         " bytes, the most a trace of " + std::to_string(bytes.size()) +
                         " bytes is read into (too large)";
      } else {
        contents.error = where + ": the frame's contents do not decode (damaged)";
      }
      // Reading ends at the first bad frame; those before it stay in `contents`.
      return contents;
    }
    contents.frames.push_back(std::move(frame));
    at += 4 + std::size_t{length};
  }
  return contents;
}

Contents read_file(const std::string& path) {
  // The path goes through std::u8string because a std::filesystem::path made from plain char takes
  // the bytes in the system's narrow encoding, not as UTF-8. Binary mode keeps Windows from
  // changing line ends, which would shift the offsets.
  std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
  if (!file) {
    Contents contents;
    contents.error = "cannot open " + path;
    return contents;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return read(bytes);
}

}  // namespace selvane::engine::trace
