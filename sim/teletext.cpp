// The teletext parser: while it is switched on, the pages of the tuned
// channel's teletext service can be read, 24 rows of 40 characters.

#include <algorithm>
#include <cstring>
#include <string>

#include "sim/functions.hpp"
#include "sim/state.hpp"

namespace selvane::sim::functions {
namespace {

constexpr std::size_t page_room = 1200;  // the buffer's 1201 units, its terminator last

// Cuts as well as pads: a long channel name in the header line ends at column 40, which keeps the
// rows below it aligned.
std::u16string row(std::u16string text) {
  text.resize(40, u' ');
  return text;
}

}  // namespace

void SELVANE_STDCALL ModuleList_Teletext_Enable(bool8 enable, std::int32_t) {
  state().teletext_parser = enable != 0;
}

// The sub-page is not looked at: any value gives the same text. The page is composed afresh at
// each call, and a return of 0 leaves the buffer untouched.
bool8 SELVANE_STDCALL ModuleList_Teletext_GetPage(std::int32_t page, std::int32_t, char16_t* buffer) {
  const EngineState& s = state();
  if (!s.teletext_parser || !s.started || !s.channel || buffer == nullptr) return 0;
  // The range check also guards contents[page - 100] below, which has three entries.
  if (s.channel->TeletextPID == 0 || page < 100 || page > 102) return 0;
  const std::u16string channel = s.channel->Caption.read();
  std::u16string text;
  const std::u16string number(std::u16string(1, u'0' + page / 100) + std::u16string(1, u'0' + page / 10 % 10) +
                              std::u16string(1, u'0' + page % 10));
  text += row(u" P" + number + u"  " + channel);
  const char16_t* const contents[] = {u" Index", u" News", u" Weather"};
  text += row(u"");
  text += row(contents[page - 100]);
  text += row(u"");
  if (page == 100) {
    text += row(u"  News ................... 101");
    text += row(u"  Weather ................ 102");
  } else if (page == 101) {
    text += row(u"  The simulated engine tunes a");
    text += row(u"  channel and streams its guide.");
  } else {
    text += row(u"  Sunny spells, light winds.");
  }
  while (text.size() < 24 * 40) text += row(u"");
  // 24 rows of 40 make 960 units, so this limit cuts nothing as the pages stand; it keeps the
  // terminator inside the buffer should a page grow.
  text.resize(std::min(text.size(), page_room));
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return 1;
}

}  // namespace selvane::sim::functions
