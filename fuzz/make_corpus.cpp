// SPDX-License-Identifier: MIT
// Writes the seed corpora of the fuzz targets from the library's own
// writers: fuzz_make_corpus OUTPUT_DIRECTORY.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "selvane/core/utf.hpp"
#include "selvane/storage/ini_file.hpp"
#include "selvane/storage/list.hpp"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as the library wrote it. A file that cannot be opened gives an
// empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the target's directory on demand and replaces an earlier seed of the same name, so the
// tool can run again over the same output.
void seed(const fs::path& root, const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Callers vary only the SID, so channels made with different SIDs share every other field.
std::shared_ptr<SelvaneEngine::CChannel> sample_channel(std::uint16_t sid) {
  auto ch = std::make_shared<SelvaneEngine::CChannel>();
  ch->m_Caption = u"Sample \u00E9";
  ch->m_ProviderLabel = u"Provider";
  ch->m_ID.m_SID = sid;
  ch->m_ID.m_Frequency = 11953000;
  ch->m_ID.m_DevID.m_Type = SelvaneEngine::ETunerTypes::DVB_S;
  ch->m_VideoPID = 0x101;
  SelvaneEngine::CChannelLngStream audio;
  audio.m_StreamType = SelvaneEngine::EStreamTypes::EST_AUDIO;
  audio.m_Pid = 0x102;
  audio.m_LanguageID.FromPChar("deu");
  ch->m_LngStreams = std::make_shared<SelvaneEngine::CChannel::LngStreamArray>(2, audio);
  return ch;
}

// Low byte first whatever the host's byte order: U+00E9 becomes E9 00. No terminator is added.
std::string utf16_bytes(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus OUTPUT_DIRECTORY\n");
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path work = fs::temp_directory_path() / "selvane-make-corpus";
  fs::create_directories(work);
  // Joining an empty name ends the path with a separator, so the list writers put their files
  // inside the work directory, where read_file looks for them.
  const std::u16string prefix = (work / "").u16string();

  // An empty list, a single channel and several. Each pass overwrites Channels.dat, so it must be
  // read back before the next save.
  for (std::size_t count : {0, 1, 3}) {
    ChFormat::ChannelList channels;
    for (std::size_t i = 0; i < count; ++i) channels.push_back(sample_channel(static_cast<std::uint16_t>(i + 1)));
    ChFormat::List::SaveChannelList(prefix, channels);
    seed(root, "channel_list", "channels-" + std::to_string(count), read_file(work / "Channels.dat"));
  }

  ChFormat::CTreeParams params;
  params.m_Tree->m_Caption = u"Favourites";
  params.m_Tree->m_DynamicListFilterItems = std::make_shared<ChFormat::CTree::FilterArray>(2);
  // Only the first of the two nodes is filled in; the other keeps its defaults, so the seed holds
  // both kinds.
  params.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>(2);
  (*params.m_Nodes)[0].m_Caption = u"News";
  (*params.m_Nodes)[0].m_IDs =
      std::make_shared<ChFormat::CTreeNode::IdArray>(3, sample_channel(7)->m_ID);
  ChFormat::List::SaveTree((work / "t.tree").u16string(), params);
  seed(root, "tree_file", "tree", read_file(work / "t.tree"));

  ChFormat::List::SaveTreeList(prefix, {u"TV", u"Radio", u"Favourites"});
  seed(root, "tree_list", "index", read_file(work / "Channels.ini"));

  const IniFiles::CIniFile ini((work / "s.ini").u16string());
  ini.WriteInt(u"App", u"key", -5);
  ini.WriteString(u"App", u"text", u"\"quoted\"");
  ini.WriteDeviceID(u"App", u"dev", sample_channel(1)->m_ID.m_DevID);
  const std::string ini_text = read_file(work / "s.ini");
  // The ini_file target takes section and key up to a zero byte each, then the file. The explicit
  // length, 3 + 1 + 3 + 1 = 8, is needed because a plain literal would end at its first zero.
  seed(root, "ini_file", "int", std::string("App\0key\0", 8) + ini_text);
  seed(root, "ini_file", "device", std::string("App\0dev\0", 8) + ini_text);
  // The target reads "-" as a null section or key, so this seed starts with both null.
  seed(root, "ini_file", "lists", std::string("-\0-\0", 4) + ini_text);

  ChListFormat::TChannelInfoStruct record;
  // The seed is the struct's memory image, which the channel_record target copies straight back
  // into the same type.
  sample_channel(9)->ToEngineFormat(&record);
  seed(root, "channel_record", "record",
       std::string(reinterpret_cast<const char*>(&record), sizeof record));

  seed(root, "text_forms", "channel-id", utf16_bytes(sample_channel(3)->m_ID.GetAsString()));
  seed(root, "text_forms", "ip", utf16_bytes(u"192.168.1.10"));

  fs::remove_all(work);
  return 0;
}
