// SPDX-License-Identifier: MIT
#pragma once

// The data every benchmark runs on, made by the library's own writers in a
// fresh temporary directory that is removed when the run ends.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "selvane/model/channel.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temporary_directory.hpp"

namespace selvane::bench {

constexpr std::size_t database_channels = 100'000;
constexpr std::size_t tree_folders = 100;
constexpr std::size_t tree_ids_per_folder = 6'060;
constexpr std::size_t small_tree_folders = 10'000;
constexpr std::size_t small_tree_ids_per_folder = 6;
constexpr std::size_t index_names = 20'000;
constexpr std::size_t ini_sections = 20;
constexpr std::size_t ini_keys_per_section = 50;
// The file whose every key is read: 100 sections of 100 keys.
constexpr std::size_t large_ini_sections = 100;
constexpr std::size_t large_ini_keys_per_section = 100;

using selvane::testing::TemporaryDirectory;

// Channel `index` of a player's list: texts of the usual lengths, two audio
// streams, a subtitle and a teletext page.
[[nodiscard]] std::shared_ptr<SelvaneEngine::CChannel> make_channel(std::size_t index);
[[nodiscard]] ChFormat::ChannelList make_channels(std::size_t count);
// The same channels as the engine's records, back to back.
[[nodiscard]] std::vector<ChListFormat::TChannelInfoStruct> make_records(std::size_t count);

// The files, made once per run.
struct Fixtures {
  std::filesystem::path directory;
  std::u16string database_path;  // the directory with its separator, as List takes it
  std::filesystem::path database_file;
  std::filesystem::path tree_file;
  std::filesystem::path small_tree_file;  // many folders of a few ids
  std::u16string index_path;              // a directory whose Channels.ini lists index_names trees
  std::filesystem::path index_file;
  std::filesystem::path ini_file;
  std::u16string ini_section;  // a key near the end of the INI file
  std::u16string ini_key;
};
[[nodiscard]] const Fixtures& fixtures();

// A directory (with its separator, as List takes it) holding a channel
// database of `channels` channels, made on first use; `file` is its
// Channels.dat.
struct Database {
  std::u16string path;
  std::filesystem::path file;
};
[[nodiscard]] const Database& database(std::size_t channels);

// The INI file of large_ini_sections sections, every key named in `keys`
// as (section, key).
struct LargeIni {
  std::filesystem::path file;
  std::vector<std::pair<std::u16string, std::u16string>> keys;
};
[[nodiscard]] const LargeIni& large_ini();

// A directory on a memory file system where the machine has one (/dev/shm),
// else the system's temporary directory.
[[nodiscard]] std::filesystem::path memory_file_system();

// The baseline of the loaders: open the file and read all of it into a new
// buffer with one read.
[[nodiscard]] std::unique_ptr<std::uint8_t[]> read_whole_file(const std::filesystem::path& file,
                                                              std::size_t& size);

[[nodiscard]] std::u16string utf16_of(const std::string& ascii);
[[nodiscard]] std::u16string utf16_of(const std::filesystem::path& path);

}  // namespace selvane::bench
