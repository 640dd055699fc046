// SPDX-License-Identifier: MIT
// selvane's dvbv5 channel files against their peers: every plan of Debian's
// dtv-scan-tables through the tool and back with each value either carried
// or reported, and libdvbv5's dvb-format-convert (dvb-tools) reading what
// the tool writes, and writing what the tool reads, field for field. The
// peers are programs and files of this system: posix only, and skipped
// where they are not installed (failed where the run requires them).

#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>

#include "selvane/core/utf.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/peers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/tool_runner.hpp"

namespace selvane::testing {
namespace {

using ChFormat::List;
using SelvaneEngine::CChannel;
using SelvaneEngine::EFecValues;
using SelvaneEngine::ETunerTypes;

const std::filesystem::path scan_tables = "/usr/share/dvb";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A value as two files that mean the same write it: upper case, single spaces.
std::string normal(const std::string& value) {
  std::string out;
  for (const char c : upper(value)) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct entry {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // upper-case key, normal value, in file order

  [[nodiscard]] const std::string* value(const std::string& key) const {
    for (const auto& [k, v] : keys)
      if (k == key) return &v;
    return nullptr;
  }
};

struct dvbv5_file {
  std::vector<entry> entries;
  std::size_t stray_lines = 0;  // lines that are neither comments, sections nor keys of a section
};

// Read as libdvbv5 reads it, independently of the tool.
dvbv5_file parse(std::string_view text) {
  dvbv5_file file;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == text.size() ? end : end + 1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t close = line.rfind(']');
    if (line[0] == '[' && close != std::string_view::npos && close > 0) {
      file.entries.push_back({std::string(line.substr(1, close - 1)), {}});
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || file.entries.empty()) {
      ++file.stray_lines;
      continue;
    }
    file.entries.back().keys.emplace_back(upper(std::string(trimmed(line.substr(0, equals)))),
                                          normal(std::string(trimmed(line.substr(equals + 1)))));
  }
  return file;
}

// Whether a line other than a comment comes before the file's first section.
bool keys_before_a_section(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimmed(text.substr(0, end));
    if (!line.empty() && line[0] != '#') return line[0] != '[';
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return false;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The counts of the tool's report, by kind.
std::map<std::string, std::uint64_t> reported(const std::string& err) {
  static const std::regex line(R"(^selvane: (.*?) \((\d+)(?:, first \d+)?\)(?::.*)?$)");
  std::map<std::string, std::uint64_t> kinds;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string text = err.substr(start, end - start);
    start = end + 1;
    std::smatch m;
    if (std::regex_match(text, m, line) && !m[1].str().starts_with("wrote ")) kinds[m[1]] += std::stoull(m[2]);
  }
  return kinds;
}

// What a value stands for in libdvbv5 when it only leaves the choice to the
// tuner, as a missing key does, or says there is nothing to choose: no inner
// code, no hierarchy and so no low priority stream, no stream id or the
// first, DVB-S's one roll-off.
bool unstated(const std::string& key, const std::string& value, const entry& e) {
  const std::string* system = e.value("DELIVERY_SYSTEM");
  return value.ends_with("AUTO") || (key == "STREAM_ID" && (value == "4294967295" || value == "0")) ||
         (key == "BANDWIDTH_HZ" && value == "0") || (key == "POLARIZATION" && value == "OFF") ||
         ((key == "INNER_FEC" || key == "CODE_RATE_HP") && value == "NONE") || (key == "CODE_RATE_LP" && value == "NONE") ||
         (key == "HIERARCHY" && value == "NONE") || (key == "ROLLOFF" && value == "35" && system && *system == "DVBS");
}

// The keys behind the tool's words for what a target has no place for.
const std::pair<const char*, const char*> words_of_keys[] = {
    {"bandwidths ", "BANDWIDTH_HZ"},       {"low priority code rates ", "CODE_RATE_LP"},
    {"guard intervals ", "GUARD_INTERVAL"}, {"transmission modes ", "TRANSMISSION_MODE"},
    {"hierarchies ", "HIERARCHY"},          {"roll-offs ", "ROLLOFF"},
    {"pilots ", "PILOT"},                   {"inversions ", "INVERSION"},
    {"stream ids ", "STREAM_ID"},           {"PLS codes ", "PLS_CODE"},
    {"PLS modes ", "PLS_MODE"},             {"code rates ", "[code rate]"},
    {"frequencies ", "FREQUENCY"},          {"symbol rates ", "SYMBOL_RATE"},
};

// The record's one code rate is INNER_FEC of satellite and cable entries
// and CODE_RATE_HP of terrestrial ones.
std::string folded_key(const std::string& key) {
  return key == "INNER_FEC" || key == "CODE_RATE_HP" ? "[code rate]" : key;
}

// The key a report's kind is about: its first word when that is a key, a
// pseudo-key for names and for the keys the tool does not know.
std::string key_of_kind(const std::string& kind) {
  const std::string word = kind.substr(0, kind.find(' '));
  for (const auto& [words, key] : words_of_keys)
    if (kind.starts_with(words)) return key;
  if (std::regex_match(word, std::regex(R"([A-Z][A-Z0-9_]*\*?)"))) return folded_key(word);
  if (kind.starts_with("DVB-T2 and DVB-C2 channels not written")) return "[entry]";
  if (kind.starts_with("names ")) return "[name]";
  if (kind.starts_with("keys the tool does not know")) return "[unknown]";
  if (kind.starts_with("entries skipped")) return "[entry]";
  return "[" + kind + "]";
}

// Every value of `in` either comes back in `back` or is counted in the
// report `err`, kind by kind, and no kind counts more than was lost.
void expect_carried_or_reported(const dvbv5_file& in, const dvbv5_file& back, const std::string& err) {
  std::map<std::string, std::uint64_t> lost;
  std::size_t next = 0;
  std::uint64_t skipped = 0;
  for (const entry& e : in.entries) {
    // Entries the tool skips have a delivery system it never writes, so the
    // entries that come back are those of `in` in order.
    const std::string* system = e.value("DELIVERY_SYSTEM");
    const entry* out = next < back.entries.size() && system && back.entries[next].value("DELIVERY_SYSTEM") &&
                               *back.entries[next].value("DELIVERY_SYSTEM") == *system
                           ? &back.entries[next]
                           : nullptr;
    if (!out) {
      ++skipped;
      continue;
    }
    ++next;
    if (out->name != e.name) ++lost["[name]"];
    for (const auto& [key, value] : e.keys) {
      const std::string* kept = out->value(key);
      // A value the record's engine takes as it takes AUTO may come back as AUTO.
      if (kept ? *kept == value || (unstated(key, value, e) && kept->ends_with("AUTO")) : unstated(key, value, e))
        continue;
      ++lost[key.starts_with("PID_") ? "PID_*" : folded_key(key)];
    }
  }
  EXPECT_EQ(next, back.entries.size()) << "entries written that were not read";
  std::map<std::string, std::uint64_t> counted;
  for (const auto& [kind, count] : reported(err))
    // The record's service label is the entry's name again; the name is counted for itself.
    if (!kind.starts_with("service labels ")) counted[key_of_kind(kind)] += count;
  EXPECT_EQ(counted["[entry]"], skipped) << err;
  counted.erase("[entry]");
  // Keys the tool does not know are reported together.
  std::uint64_t unknown = 0;
  for (const auto& [key, count] : lost) {
    if (counted.contains(key)) {
      EXPECT_EQ(counted[key], count) << key << " lost " << count << " times\n" << err;
      counted.erase(key);
    } else {
      unknown += count;
    }
  }
  EXPECT_EQ(counted["[unknown]"], unknown) << "values lost without a report of their own\n" << err;
  counted.erase("[unknown]");
  for (const auto& [key, count] : counted)
    ADD_FAILURE() << "reported " << count << " times, never lost: " << key << "\n" << err;
}

std::string from_latin1(const std::string& bytes) {
  std::u16string text;
  for (const char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
  return utf16_to_utf8(text);
}

// The plans of one directory of the package, one after another, as UTF-8.
std::string plans_of(const std::filesystem::path& dir, std::size_t& files) {
  std::vector<std::filesystem::path> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir))
    if (item.is_regular_file()) names.push_back(item.path());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& name : names) {
    std::string text = read_file(name);
    // Read alone, a file that is not UTF-8 is ISO-8859-1 to the tool; one
    // such file must not make all the others so.
    if (utf16_to_utf8(utf8_to_utf16(text)) != text) text = from_latin1(text);
    // Keys before a file's first section would join the last entry of the file before.
    EXPECT_FALSE(keys_before_a_section(text)) << name;
    all.append(text).append("\n");
  }
  files = names.size();
  return all;
}

TEST(Dvbv5Peers, EveryPlanOfTheScanTablesComesBackOrIsReported) {
  SELVANE_NEEDS_PEER(std::filesystem::is_directory(scan_tables), scan_tables << " (Debian package dtv-scan-tables)");
  std::size_t total_files = 0;
  for (const char* part : {"atsc", "dvb-c", "dvb-s", "dvb-t", "isdb-t"}) {
    SCOPED_TRACE(part);
    if (!std::filesystem::is_directory(scan_tables / part)) continue;
    TempDir dir;
    std::size_t files = 0;
    const std::string plans = plans_of(scan_tables / part, files);
    dir.write("plans.dvbv5", plans);
    total_files += files;
    const dvbv5_file in = parse(plans);
    // Through the player's database: what the record holds, no more.
    const std::string database = name_in(dir, "player") + "/";
    auto run = run_tool({"convert", name_in(dir, "plans.dvbv5"), database, "--accept-loss"});
    std::string err = run.err;
    dvbv5_file back;
    if (run.status == 1 && run.err.find("no channel read") != std::string::npos) {
      EXPECT_FALSE(dir.exists("player"));
    } else {
      ASSERT_EQ(run.status, 0) << run.err;
      run = run_tool({"convert", database, name_in(dir, "back.dvbv5"), "--accept-loss"});
      ASSERT_EQ(run.status, 0) << run.err;
      err += run.err;
      back = parse(dir.read("back.dvbv5"));
    }
    expect_carried_or_reported(in, back, err);
  }
  EXPECT_GT(total_files, 1000u);
}

// Each plan of the scan tables, alone, goes into the player's database
// without --accept-loss but where a value the record could hold does not
// get there as it was: every cable plan, and the others but for these.
TEST(Dvbv5Peers, EveryPlanGoesIntoTheDatabaseUnlessAValueIsLost) {
  SELVANE_NEEDS_PEER(std::filesystem::is_directory(scan_tables), scan_tables << " (Debian package dtv-scan-tables)");
  const std::string_view losses[] = {
      "POLARIZATION LEFT and RIGHT kept as HORIZONTAL and VERTICAL",
      "DVB-T2 and DVB-C2 channels not written",
      "code rates the channel record has no value for",
      "MODULATION values not kept",
      "frequencies rounded to the unit of the stored frequencies",
      "names cut to 63 characters",
  };
  for (const char* part : {"dvb-c", "dvb-s", "dvb-t"}) {
    SCOPED_TRACE(part);
    std::vector<std::filesystem::path> plans;
    for (const auto& item : std::filesystem::directory_iterator(scan_tables / part))
      if (item.is_regular_file()) plans.push_back(item.path());
    std::sort(plans.begin(), plans.end());
    ASSERT_FALSE(plans.empty());
    std::size_t written = 0;
    for (const auto& plan : plans) {
      TempDir dir;
      const auto run = run_tool({"convert", plan.string(), dir_name(dir), "--from", "dvbv5"});
      if (run.status == 0) {
        ++written;
        continue;
      }
      EXPECT_EQ(run.status, 1) << plan << "\n" << run.err;
      EXPECT_TRUE(std::any_of(std::begin(losses), std::end(losses),
                              [&](std::string_view loss) { return run.err.find(loss) != std::string::npos; }))
          << plan << " is refused for no loss:\n" << run.err;
      EXPECT_FALSE(dir.exists("Channels.dat")) << plan;
    }
    if (std::string_view(part) == "dvb-c") {
      EXPECT_EQ(written, plans.size());
    }
    EXPECT_GT(written, plans.size() / 2) << written << " of " << plans.size();
  }
}

TEST(Dvbv5Peers, LegacyScanFilesAreRefusedLineByLine) {
  SELVANE_NEEDS_PEER(std::filesystem::is_directory(scan_tables / "dvb-legacy"),
                     scan_tables / "dvb-legacy" << " (Debian package dtv-scan-tables)");
  TempDir dir;
  std::size_t files = 0;
  std::string all;
  for (const auto& item : std::filesystem::recursive_directory_iterator(scan_tables / "dvb-legacy"))
    if (item.is_regular_file()) all.append(read_file(item.path())).append("\n"), ++files;
  ASSERT_GT(files, 0u);
  dir.write("legacy.dvbv5", all);
  const dvbv5_file in = parse(all);
  ASSERT_TRUE(in.entries.empty());
  const auto run = run_tool({"convert", "--from", "dvbv5", name_in(dir, "legacy.dvbv5"), name_in(dir, "out.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no channel read"), std::string::npos) << run.err;
  EXPECT_EQ(reported(run.err)["lines skipped, neither [name] nor KEY = value"], in.stray_lines) << run.err;
  EXPECT_FALSE(dir.exists("out.json"));
}

bool have_dvb_format_convert() { return std::system("command -v dvb-format-convert >/dev/null 2>&1") == 0; }

// dvb-format-convert IN OUT, DVBV5 both ways.
int dvb_format_convert(const std::string& in, const std::string& out) {
  const std::string command =
      "dvb-format-convert -I DVBV5 -O DVBV5 \"" + in + "\" \"" + out + "\" >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::shared_ptr<CChannel> tuned(const char16_t* name, ETunerTypes type, std::int32_t frequency, std::uint16_t sid) {
  auto c = std::make_shared<CChannel>();
  c->m_Caption = name;
  c->m_ID.m_DevID.m_Type = type;
  c->m_ID.m_Frequency = frequency;
  c->m_ID.m_SID = sid;
  c->m_ID.m_NID = static_cast<std::uint16_t>(sid + 1);
  c->m_ID.m_TID = static_cast<std::uint16_t>(sid + 2);
  return c;
}

void add_audio(CChannel& c, std::initializer_list<std::int16_t> pids) {
  c.m_LngStreams = std::make_shared<CChannel::LngStreamArray>();
  for (const std::int16_t pid : pids) {
    SelvaneEngine::CChannelLngStream audio;
    audio.m_StreamType = SelvaneEngine::EStreamTypes::EST_AUDIO;
    audio.m_Pid = pid;
    c.m_LngStreams->push_back(audio);
  }
}

// Channels of every kind of tuner dvbv5 has, each value its own.
ChFormat::ChannelList peer_channels() {
  auto s2 = tuned(u"Satellite S2 8PSK", ETunerTypes::DVB_S, 11494000, 10301);
  s2->m_SymbolRate = 22000;
  s2->m_bIsDVB_S2 = true;
  s2->m_IsVertPol = true;
  s2->m_FEC = EFecValues::FEC_2_3;
  s2->m_Qam = 3;
  s2->m_VideoPID = 5101;
  s2->m_ID.m_LNB = 1;
  s2->m_ChannelNumber = 7;
  add_audio(*s2, {5102, 5103});
  auto s1 = tuned(u"Satellite S QPSK", ETunerTypes::DVB_S, 12188000, 28011);
  s1->m_SymbolRate = 27500;
  s1->m_FEC = EFecValues::FEC_3_4;
  s1->m_Qam = 2;
  s1->m_VideoPID = 1023;
  s1->m_ID.m_LNB = 2;
  add_audio(*s1, {1024});
  auto apsk = tuned(u"Satellite S2 32APSK", ETunerTypes::DVB_S, 10847000, 4101);
  apsk->m_SymbolRate = 23000;
  apsk->m_bIsDVB_S2 = true;
  apsk->m_IsVertPol = true;
  apsk->m_FEC = EFecValues::FEC_8_9;
  apsk->m_Qam = 5;
  apsk->m_ChannelNumber = 12;
  auto cable = tuned(u"Cable QAM 256", ETunerTypes::DVB_C, 346000, 61);
  cable->m_SymbolRate = 6900;
  cable->m_FEC = EFecValues::FEC_5_6;
  cable->m_Qam = 256;
  cable->m_VideoPID = 511;
  add_audio(*cable, {512});
  auto terrestrial = tuned(u"Terrestrial QAM 16", ETunerTypes::DVB_T, 522000, 7101);
  terrestrial->m_FEC = EFecValues::FEC_1_2;
  terrestrial->m_Qam = 16;
  terrestrial->m_ChannelNumber = 3;
  add_audio(*terrestrial, {700, 701, 702});
  return {s2, s1, apsk, cable, terrestrial};
}

TEST(Dvbv5Peers, DvbFormatConvertReadsEveryFieldSelvaneWrites) {
  SELVANE_NEEDS_PEER(have_dvb_format_convert(), "dvb-format-convert (Debian package dvb-tools)");
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), peer_channels()));
  const auto run = run_tool({"convert", dir_name(dir), name_in(dir, "selvane.dvbv5")});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(dvb_format_convert(name_in(dir, "selvane.dvbv5"), name_in(dir, "peer.dvbv5")), 0);
  const dvbv5_file ours = parse(dir.read("selvane.dvbv5"));
  const dvbv5_file theirs = parse(dir.read("peer.dvbv5"));
  ASSERT_EQ(ours.entries.size(), 5u);
  ASSERT_EQ(theirs.entries.size(), ours.entries.size()) << dir.read("peer.dvbv5");
  for (std::size_t i = 0; i < ours.entries.size(); ++i) {
    SCOPED_TRACE(ours.entries[i].name);
    EXPECT_EQ(theirs.entries[i].name, ours.entries[i].name);
    EXPECT_NE(ours.entries[i].value("MODULATION"), nullptr);
    for (const auto& [key, value] : ours.entries[i].keys) {
      const std::string* kept = theirs.entries[i].value(key);
      EXPECT_TRUE(kept && *kept == value) << key << " = " << value << " comes back as " << (kept ? *kept : "nothing");
    }
  }
}

// A dvbv5 entry and the record it must give once libdvbv5 has written it.
struct peer_case {
  const char* name;
  const char* keys;
  ETunerTypes type;
  bool dvb_s2;
  std::int32_t frequency;    // kHz
  std::int32_t symbol_rate;  // kSym/s
  bool vertical;
  EFecValues fec;
  std::uint32_t qam;
  std::uint16_t sid, nid, tid, lnb, video;
  std::vector<std::int16_t> audio;
  std::int32_t number;
};

const peer_case peer_cases[] = {
    {"Das Erste HD",
     "SERVICE_ID = 10301\nNETWORK_ID = 1\nTRANSPORT_ID = 1019\nVIDEO_PID = 5101\nAUDIO_PID = 5102 5103\n"
     "FREQUENCY = 11494000\nPOLARIZATION = HORIZONTAL\nSYMBOL_RATE = 22000000\nINNER_FEC = 2/3\nMODULATION = PSK/8\n"
     "SAT_NUMBER = 1\nVCHANNEL = 4\nDELIVERY_SYSTEM = DVBS2\n",
     ETunerTypes::DVB_S, true, 11494000, 22000, false, EFecValues::FEC_2_3, 3, 10301, 1, 1019, 1, 5101,
     {5102, 5103}, 4},
    {"Tele 5",
     "SERVICE_ID = 51\nNETWORK_ID = 133\nTRANSPORT_ID = 1057\nVIDEO_PID = 1535\nAUDIO_PID = 1536\n"
     "FREQUENCY = 12480000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\nINNER_FEC = 3/4\nMODULATION = QPSK\n"
     "SAT_NUMBER = 0\nDELIVERY_SYSTEM = DVBS\n",
     ETunerTypes::DVB_S, false, 12480000, 27500, true, EFecValues::FEC_3_4, 2, 51, 133, 1057, 0, 1535, {1536}, 0},
    {"Ultra APSK",
     "SERVICE_ID = 902\nFREQUENCY = 11681000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 30000000\nINNER_FEC = 5/6\n"
     "MODULATION = APSK/16\nSAT_NUMBER = 3\nVCHANNEL = 17\nDELIVERY_SYSTEM = DVBS2\n",
     ETunerTypes::DVB_S, true, 11681000, 30000, true, EFecValues::FEC_5_6, 4, 902, 0, 0, 3, 0, {}, 17},
    {"Kabel Eins",
     "SERVICE_ID = 61\nNETWORK_ID = 61441\nTRANSPORT_ID = 1101\nVIDEO_PID = 511\nAUDIO_PID = 512\n"
     "FREQUENCY = 346000000\nSYMBOL_RATE = 6900000\nINNER_FEC = AUTO\nMODULATION = QAM/256\n"
     "DELIVERY_SYSTEM = DVBC/ANNEX_A\n",
     ETunerTypes::DVB_C, false, 346000, 6900, false, EFecValues::FEC_AUTO, 256, 61, 61441, 1101, 0, 511, {512}, 0},
    {"Antenne",
     "SERVICE_ID = 7\nNETWORK_ID = 8468\nTRANSPORT_ID = 769\nAUDIO_PID = 701 702\nFREQUENCY = 474000000\n"
     "CODE_RATE_HP = 2/3\nMODULATION = QAM/16\nDELIVERY_SYSTEM = DVBT\n",
     ETunerTypes::DVB_T, false, 474000, 0, false, EFecValues::FEC_2_3, 16, 7, 8468, 769, 0, 0, {701, 702}, 0},
};

TEST(Dvbv5Peers, SelvaneReadsEveryFieldDvbFormatConvertWrites) {
  SELVANE_NEEDS_PEER(have_dvb_format_convert(), "dvb-format-convert (Debian package dvb-tools)");
  TempDir dir;
  std::string text;
  for (const peer_case& c : peer_cases) {
    text.append("[").append(c.name).append("]\n");
    const std::string keys = c.keys;
    for (std::size_t start = 0; start < keys.size();) {
      const std::size_t end = keys.find('\n', start);
      text.append("\t").append(keys.substr(start, end - start)).append("\n");
      start = end + 1;
    }
    text.append("\n");
  }
  dir.write("hand.dvbv5", text);
  ASSERT_EQ(dvb_format_convert(name_in(dir, "hand.dvbv5"), name_in(dir, "peer.dvbv5")), 0);
  // What libdvbv5 adds of its own and the record has no place for is
  // reported, and only that, and is no reason to refuse the file.
  const auto run = run_tool({"convert", name_in(dir, "peer.dvbv5"), dir_name(dir)});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string tuned_by_the_engine[] = {"PILOT",          "STREAM_ID",         "ROLLOFF",   "BANDWIDTH_HZ",
                                             "GUARD_INTERVAL", "TRANSMISSION_MODE", "HIERARCHY", "CODE_RATE_LP",
                                             "INVERSION"};
  for (const auto& [kind, count] : reported(run.err)) {
    const std::string key = key_of_kind(kind);
    EXPECT_NE(std::find(std::begin(tuned_by_the_engine), std::end(tuned_by_the_engine), key),
              std::end(tuned_by_the_engine))
        << kind << " (" << count << ")";
  }
  const auto loaded = List::LoadChannelList(dir.prefix());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), std::size(peer_cases)) << dir.read("peer.dvbv5");
  for (std::size_t i = 0; i < loaded->size(); ++i) {
    const peer_case& c = peer_cases[i];
    const CChannel& got = *(*loaded)[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(got.m_Caption, std::u16string(c.name, c.name + std::char_traits<char>::length(c.name)));
    EXPECT_EQ(got.m_ID.m_DevID.m_Type, c.type);
    EXPECT_EQ(got.m_bIsDVB_S2, c.dvb_s2);
    EXPECT_EQ(got.m_ID.m_Frequency, c.frequency);
    EXPECT_EQ(got.m_SymbolRate, c.symbol_rate);
    EXPECT_EQ(got.m_IsVertPol, c.vertical);
    EXPECT_EQ(got.m_FEC, c.fec);
    EXPECT_EQ(got.m_Qam, c.qam);
    EXPECT_EQ(got.m_ID.m_SID, c.sid);
    EXPECT_EQ(got.m_ID.m_NID, c.nid);
    EXPECT_EQ(got.m_ID.m_TID, c.tid);
    EXPECT_EQ(got.m_ID.m_LNB, c.lnb);
    EXPECT_EQ(got.m_VideoPID, c.video);
    std::vector<std::int16_t> audio;
    if (got.m_LngStreams)
      for (const auto& s : *got.m_LngStreams) audio.push_back(s.m_Pid);
    EXPECT_EQ(audio, c.audio);
    EXPECT_EQ(got.m_ChannelNumber, c.number);
  }
}

}  // namespace
}  // namespace selvane::testing

#endif
