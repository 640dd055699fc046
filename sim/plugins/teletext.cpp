// SPDX-License-Identifier: MIT
// The teletext parser: while it is switched on, the pages of the playing
// channel's teletext service arrive (each announced with 1177) and can be
// read, 24 rows of 40 characters.
//
// Pages travel in teletext's 7-bit character set, whose national option
// positions (# $ @ [ \ ] ^ _ ` { | } ~) the decoder renders in the set of
// its code page. The world's broadcasters signal the German set, which the
// parser uses for Unknow and for the code pages it has no table of.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/state.hpp"
#include "sim/media/teletext_coding.hpp"

namespace selvane::sim {
namespace {

using engine::notification_codes::CMD_TELETEXT_PAGE_UPDATED;
using SelvaneEngine::Modules;

constexpr std::size_t row_length = 40;
constexpr std::size_t rows = 24;
constexpr std::size_t page_room = 1200;  // the buffer's 1201 units, its terminator last

// A page of the service; single pages have sub-page 0, a rotating page has
// sub-pages 1 to n.
struct page_number {
  std::int32_t page;
  std::int32_t subpage;
  std::int32_t subpages;  // of the page: the count 1177 carries
};

constexpr page_number pages_on_air[] = {{100, 0, 1}, {101, 1, 2}, {101, 2, 2}, {102, 0, 1}};

// The national option positions and what each code page renders there.
constexpr std::string_view national_positions = "#$@[\\]^_`{|}~";
using national_set = std::array<char16_t, 13>;
constexpr national_set german_set = {u'#', u'$', u'§', u'Ä', u'Ö', u'Ü', u'^', u'_', u'°', u'ä', u'ö', u'ü', u'ß'};
constexpr national_set french_set = {u'é', u'ï', u'à', u'ë', u'ê', u'ù', u'î', u'#', u'è', u'â', u'ô', u'û', u'ç'};
constexpr national_set swedish_set = {u'#', u'¤', u'É', u'Ä', u'Ö', u'Å', u'Ü', u'_', u'é', u'ä', u'ö', u'å', u'ü'};

const national_set& national_set_of(std::int32_t code_page) {
  switch (static_cast<Modules::ETeletextCodePage>(code_page)) {
    case Modules::ETeletextCodePage::French: return french_set;
    case Modules::ETeletextCodePage::Swedish: return swedish_set;
    default: return german_set;
  }
}

// One row as the decoder shows it: padded to 40 characters, the national
// positions in the code page's set.
std::u16string row(std::string_view broadcast, const national_set& set) {
  std::u16string text;
  for (const char c : broadcast.substr(0, row_length)) {
    const std::size_t national = national_positions.find(c);
    text += national != std::string_view::npos ? set[national] : static_cast<char16_t>(c);
  }
  text.resize(row_length, u' ');
  return text;
}

std::string number(std::int32_t n) { return std::to_string(n); }

// The rows of a page after its header, as broadcast.
std::vector<std::string_view> body(const page_number& p) {
  switch (p.page) {
    case 100: return {"", " Index", "", "  News ................... 101", "  Weather ................ 102"};
    case 101:
      if (p.subpage == 1) return {"", " News 1/2", "", "  The simulated engine tunes a", "  channel and streams its guide."};
      return {"", " News 2/2", "", "  Its teletext pages arrive as the", "  parser reads them."};
    default:
      return {"", " Wetter", "", "  M}nchen    sonnig        4 `C", "  K|ln       bew|lkt       6 `C",
              "  Hamburg    Regen         5 `C", "", "  Gr}~e vom Wetterdienst"};
  }
}

std::u16string render(const page_number& p, const std::u16string& channel, const national_set& set) {
  std::u16string header = row(" P" + number(p.page), set) ;
  // The channel's name stands in the header as the broadcaster sends it.
  header.replace(7, std::min(channel.size(), row_length - 7), channel.substr(0, row_length - 7));
  std::u16string text = header;
  for (const std::string_view line : body(p)) text += row(line, set);
  while (text.size() < rows * row_length) text += row("", set);
  return text;
}

const page_number* find_page(std::int32_t page, std::int32_t subpage) {
  for (const page_number& p : pages_on_air) {
    // Sub-page 0 of a rotating page is the sub-page on air: its first.
    if (p.page == page && (p.subpage == subpage || (subpage == 0 && p.subpage == 1))) return &p;
  }
  return nullptr;
}

bool pages_readable() {
  const engine_state& s = state();
  return s.started && s.plugins.teletext_parser && module_enabled(Modules::EModuleClass::Teletext) && s.channel &&
         s.channel->TeletextPID != 0;
}

}  // namespace

namespace teletext {

std::vector<teletext_page> pages_on_air(std::u16string_view channel) {
  // The header's broadcast columns, 8 on, carry the channel's name.
  std::string header(8, ' ');
  for (const char16_t c : channel.substr(0, row_length - 8))
    header += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  std::vector<teletext_page> pages;
  for (const page_number& p : sim::pages_on_air) {
    teletext_page page;
    page.magazine = p.page / 100;
    page.page = ((p.page / 10) % 10) << 4 | (p.page % 10);
    page.subcode = p.subpage;
    page.rows.push_back(header);
    for (const std::string_view line : body(p)) page.rows.emplace_back(line);
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace teletext

void report_teletext_pages() {
  for (const page_number& p : pages_on_air) {
    // A subscriber may switch the parser off between two pages.
    if (!pages_readable()) return;
    notify(CMD_TELETEXT_PAGE_UPDATED, static_cast<WPARAM>(p.page * 100 + p.subpage), p.subpages);
  }
}

namespace functions {

void SELVANE_STDCALL ModuleList_Teletext_Enable(bool8 enable, std::int32_t code_page) {
  plugins_state& plugins = state().plugins;
  const bool was_on = plugins.teletext_parser;
  plugins.teletext_parser = enable != 0;
  plugins.teletext_code_page = code_page;
  if (!was_on) report_teletext_pages();
}

bool8 SELVANE_STDCALL ModuleList_Teletext_GetPage(std::int32_t page, std::int32_t subpage, char16_t* buffer) {
  if (!pages_readable() || buffer == nullptr) return 0;
  const page_number* p = find_page(page, subpage);
  if (p == nullptr) return 0;
  const engine_state& s = state();
  std::u16string text = render(*p, s.channel->Caption.read(), national_set_of(s.plugins.teletext_code_page));
  text.resize(std::min(text.size(), page_room));
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return 1;
}

}  // namespace functions
}  // namespace selvane::sim
