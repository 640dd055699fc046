// SPDX-License-Identifier: MIT
// The tool's XMLTV writer on any guide: any start, any length, any texts,
// and a reader's clock at any offset. The bytes are read front to back:
// four bytes of offset, then channels, each an id and a name and events of
// a start and a length in ticks and two texts.

#include <cstring>
#include <string>
#include <vector>

#include "xmltv.hpp"

namespace {

using selvane::tool::guide_channel;
using selvane::tool::guide_event;

struct bytes {
  const std::uint8_t* data;
  std::size_t size;

  template <class T>
  T take() {
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    if (n != 0) std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  std::string text(std::size_t most) {
    std::string out;
    for (std::size_t n = take<std::uint8_t>() % (most + 1); n > 0 && size > 0; --n) out.push_back(take<char>());
    return out;
  }
  std::u16string wide_text(std::size_t most) {
    std::u16string out;
    for (std::size_t n = take<std::uint8_t>() % (most + 1); n > 0 && size > 0; --n) out.push_back(take<char16_t>());
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bytes in{data, size};
  const auto offset = in.take<std::int32_t>();
  std::vector<guide_channel> guide;
  while (in.size > 0) {
    guide_channel channel;
    channel.id = in.text(8);
    channel.name = in.wide_text(8);
    channel.language = in.text(3);
    for (std::size_t n = in.take<std::uint8_t>() % 8; n > 0 && in.size > 0; --n) {
      guide_event event;
      event.start = selvane::DateTime(selvane::Ticks{in.take<std::int64_t>()}, selvane::DateTimeKind::Utc);
      event.duration = selvane::Ticks{in.take<std::int64_t>()};
      event.title = in.wide_text(8);
      event.description = in.wide_text(8);
      channel.events.push_back(event);
    }
    guide.push_back(channel);
  }
  selvane::tool::loss_report losses;
  selvane::tool::text_sink out;
  const auto counts = selvane::tool::write_xmltv(
      guide, [offset](const selvane::DateTime&) { return offset; }, "selvane/fuzz", losses, out);
  if (counts.channels + counts.silent > guide.size() || !out.text().ends_with("</tv>\n")) __builtin_trap();
  for (const guide_channel& channel : guide)
    for (const guide_event& event : channel.events)
      if (selvane::tool::xmltv_time(event.start, offset).size() < 20) __builtin_trap();
  return 0;
}
