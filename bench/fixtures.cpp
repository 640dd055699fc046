// SPDX-License-Identifier: MIT
#include "bench/fixtures.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "selvane/core/utf.hpp"
#include "selvane/storage/ini_file.hpp"

namespace selvane::bench {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::CChannelLngStream;
using SelvaneEngine::EStreamTypes;

// The width is a minimum, padded with zeros: number(7, 5) gives "00007", while a longer value
// keeps all its digits.
std::u16string number(std::size_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*zu", width, value);
  return utf16_of(std::string(text));
}

CChannelLngStream stream(EStreamTypes type, const char* language, std::int16_t pid) {
  CChannelLngStream s;
  s.m_StreamType = type;
  // Zeroed and filled with at most three letters, so the code stays terminated even for a shorter
  // or longer language.
  char code[4] = {};
  for (int i = 0; i < 3 && language[i] != 0; ++i) code[i] = language[i];
  s.m_LanguageID.FromPChar(code);
  s.m_Pid = pid;
  return s;
}

// The channel list must not be empty, because its size is the divisor that wraps the ids.
void make_tree(const std::filesystem::path& file, const ChFormat::ChannelList& channels, std::size_t folders,
               std::size_t ids_per_folder) {
  ChFormat::CTreeParams params;
  params.m_Tree->m_Caption = u"Favourites";
  params.m_Tree->m_bTV = true;
  params.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>(folders);
  for (std::size_t f = 0; f < folders; ++f) {
    ChFormat::CTreeNode& node = (*params.m_Nodes)[f];
    node.m_Caption = u"Folder " + number(f + 1, 5);
    node.m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>();
    node.m_IDs->reserve(ids_per_folder);
    // Each folder goes on where the last one stopped and wraps at the end of the list. With 100
    // folders of 6,060 ids over 100,000 channels, folder 1 starts at channel 6,060 and folder 17
    // wraps from 103,020 to 3,020; the 10,000 folders of 6 ids never wrap.
    for (std::size_t i = 0; i < ids_per_folder; ++i)
      node.m_IDs->push_back(channels[(f * ids_per_folder + i) % channels.size()]->m_ID);
  }
  if (!ChFormat::List::SaveTree(utf16_of(file), params)) throw std::runtime_error("tree fixture not saved");
}

void make_ini(const std::filesystem::path& file) {
  const IniFiles::CIniFile ini(utf16_of(file));
  // Counts on across sections, so no key name occurs twice: with 50 keys each, Section01 holds
  // Key0001 to Key0050 and Section20 holds Key0951 to Key1000.
  std::size_t key = 0;
  for (std::size_t s = 1; s <= ini_sections; ++s) {
    const std::u16string section = u"Section" + number(s, 2);
    for (std::size_t k = 0; k < ini_keys_per_section; ++k) {
      ++key;
      if (!ini.WriteString(section, u"Key" + number(key, 4),
                           u"value of key " + number(key, 4) + u" in " + section))
        throw std::runtime_error("INI fixture not written");
    }
  }
}

}  // namespace

std::u16string utf16_of(const std::string& ascii) { return selvane::utf8_to_utf16(ascii); }
std::u16string utf16_of(const std::filesystem::path& path) { return utf16_of(path.string()); }

// Neighbours share some values and differ in others. Index 45 gives transponder 1002, service 45,
// position 242, LNB 1 and frequency 10,880,000.
std::shared_ptr<CChannel> make_channel(std::size_t index) {
  auto channel = std::make_shared<CChannel>();
  channel->m_ID.m_TID = static_cast<std::uint16_t>(1000 + index / 20);
  // Wraps at 65,536, but the m_TID of such a repeat differs: index 0 has 1000 and index 65,536 has
  // 4276, so the pair stays distinct within a list of a million.
  channel->m_ID.m_SID = static_cast<std::uint16_t>(index);
  channel->m_ID.m_SatPosition = static_cast<std::uint16_t>(192 + 10 * (index % 8));
  channel->m_ID.m_LNB = static_cast<std::uint16_t>(index % 4);
  channel->m_ID.m_NID = 1;
  channel->m_ID.m_Frequency = static_cast<std::int32_t>(10'700'000 + (index % 500) * 4'000);
  channel->m_ID.m_DevID.m_SubID = 2;
  channel->m_ID.m_DevID.m_Type = static_cast<SelvaneEngine::ETunerTypes>(1);
  channel->m_ID.m_DevID.m_DllID = 7;
  channel->m_Caption = u"Channel " + number(index, 6) + u" HD";
  channel->m_ServiceLabel = u"Service " + number(index, 6);
  channel->m_ProviderLabel = u"Provider " + number(index % 50, 2);
  channel->m_NetworkName = u"Network " + number(index % 10, 2);
  channel->m_VideoPID = 511;
  channel->m_PCR_PID = 511;
  channel->m_PMT_PID = 100;
  channel->m_TeletextPID = 520;
  channel->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(CChannel::LngStreamArray{
      stream(EStreamTypes::EST_AUDIO, "deu", 512), stream(EStreamTypes::EST_AC3_AUDIO, "eng", 513),
      stream(EStreamTypes::EST_SUBTITLE, "deu", 514), stream(EStreamTypes::EST_TELETEXT_PAGE, "deu", 520)});
  channel->m_SymbolRate = 27'500;
  channel->m_IsVertPol = index % 2 == 0;
  channel->m_bIsDVB_S2 = index % 3 == 0;
  channel->m_FEC = SelvaneEngine::EFecValues::FEC_3_4;
  channel->m_ChannelNumber = static_cast<std::int32_t>(index + 1);
  channel->m_IsCanUpdate = true;
  return channel;
}

ChFormat::ChannelList make_channels(std::size_t count) {
  ChFormat::ChannelList channels;
  channels.reserve(count);
  for (std::size_t i = 0; i < count; ++i) channels.push_back(make_channel(i));
  return channels;
}

std::vector<ChListFormat::TChannelInfoStruct> make_records(std::size_t count) {
  std::vector<ChListFormat::TChannelInfoStruct> records(count);
  // The channel lives only until its record is filled, so a large count needs no second list in
  // memory.
  for (std::size_t i = 0; i < count; ++i) make_channel(i)->ToEngineFormat(&records[i]);
  return records;
}

const Fixtures& fixtures() {
  // Declared before the fixtures, so it exists before they are written and is destroyed after
  // them.
  static TemporaryDirectory directory;
  static const Fixtures made = [] {
    Fixtures f;
    f.directory = directory.path();
    f.database_path = utf16_of(directory.path()) + u"/";
    f.database_file = directory.path() / "Channels.dat";
    f.tree_file = directory.path() / "Favourites.tree";
    f.small_tree_file = directory.path() / "Small folders.tree";
    // The same directory as the database: Channels.dat and Channels.ini lie side by side, and the
    // INI fixture takes another name so as not to overwrite the index.
    f.index_path = utf16_of(directory.path()) + u"/";
    f.index_file = directory.path() / "Channels.ini";
    f.ini_file = directory.path() / "settings.ini";
    f.ini_section = u"Section" + number(ini_sections, 2);
    // 20 * 50 - 5 is 995, so the key is Key0995, which make_ini puts in the last section,
    // Section20. A change to its numbering must be followed here.
    f.ini_key = u"Key" + number(ini_sections * ini_keys_per_section - 5, 4);
    const auto channels = make_channels(database_channels);
    if (!ChFormat::List::SaveChannelList(f.database_path, channels))
      throw std::runtime_error("channel database fixture not saved");
    make_tree(f.tree_file, channels, tree_folders, tree_ids_per_folder);
    make_tree(f.small_tree_file, channels, small_tree_folders, small_tree_ids_per_folder);
    std::vector<std::u16string> names;
    // Only names go into the index; no tree files are made for them.
    for (std::size_t i = 0; i < index_names; ++i) names.push_back(u"Tree " + number(i + 1, 5));
    if (!ChFormat::List::SaveTreeList(f.index_path, names)) throw std::runtime_error("tree index fixture not saved");
    make_ini(f.ini_file);
    return f;
  }();
  return made;
}

const Database& database(std::size_t channels) {
  // Kept apart from fixtures(): the large sizes cost seconds to make and
  // are made only when a benchmark of that size runs.
  static std::mutex guard;
  // Map nodes do not move when other sizes are added, so references returned earlier stay valid.
  static std::map<std::size_t, std::pair<std::unique_ptr<TemporaryDirectory>, Database>> made;
  // Held while a database is being written, so a second caller waits for it instead of writing it
  // again.
  const std::lock_guard lock(guard);
  auto& entry = made[channels];
  // A null directory marks a size asked for the first time.
  if (!entry.first) {
    entry.first = std::make_unique<TemporaryDirectory>();
    entry.second.path = utf16_of(entry.first->path()) + u"/";
    entry.second.file = entry.first->path() / "Channels.dat";
    if (!ChFormat::List::SaveChannelList(entry.second.path, make_channels(channels)))
      throw std::runtime_error("channel database fixture not saved");
  }
  return entry.second;
}

const LargeIni& large_ini() {
  static TemporaryDirectory directory;
  static const LargeIni made = [] {
    LargeIni ini;
    ini.file = directory.path() / "large.ini";
    // Written as a text file in one go: a key at a time through the
    // library would rewrite the file ten thousand times.
    std::ofstream out(ini.file, std::ios::binary);
    std::size_t key = 0;
    for (std::size_t s = 1; s <= large_ini_sections; ++s) {
      // Starting at 1001, and the keys at 10001, keeps the digits equal without padding, so all
      // key lines have the same length.
      const std::string section = "Section" + std::to_string(1000 + s);
      out << "[" << section << "]\r\n";
      for (std::size_t k = 0; k < large_ini_keys_per_section; ++k) {
        const std::string name = "Key" + std::to_string(10000 + ++key);
        out << name << "=value of " << name << " in " << section << "\r\n";
        // Recorded in file order, so reading the keys in turn walks the file from start to end.
        ini.keys.emplace_back(utf16_of(section), utf16_of(name));
      }
    }
    if (!out) throw std::runtime_error("large INI fixture not written");
    return ini;
  }();
  return made;
}

std::filesystem::path memory_file_system() {
  std::error_code error;
  // The error_code overload returns false instead of throwing where the directory cannot be
  // examined.
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::unique_ptr<std::uint8_t[]> read_whole_file(const std::filesystem::path& file, std::size_t& size) {
  // Set first, so a null result comes with size 0. An empty file also gives size 0, but with a
  // non-null buffer.
  size = 0;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return nullptr;
  }
  size = static_cast<std::size_t>(info.st_size);
  // Left uninitialised, so the baseline does not pay for zeroing bytes that the read overwrites.
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  std::size_t done = 0;
  while (done < size) {
    // One call may return fewer bytes than asked for, so the next continues behind those already
    // read.
    const ssize_t got = read(fd, buffer.get() + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  return buffer;
}

}  // namespace selvane::bench
