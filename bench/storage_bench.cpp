// SPDX-License-Identifier: MIT
// The channel files: loading and saving the channel database, loading a
// tree, and reading an INI key. Each beside its floor: the file's bytes
// read or written and flushed with no conversion at all.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "bench/fixtures.hpp"
#include "bench/load_floor.hpp"
#include "selvane/storage/ini_file.hpp"
#include "selvane/storage/list.hpp"

namespace selvane::bench {
namespace {

using ChListFormat::TChannelInfoStruct;

void BM_LoadChannelList(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Database& db = database(count);
  for (auto _ : state) {
    auto channels = ChFormat::List::LoadChannelList(db.path);
    if (!channels || channels->size() != count) {
      state.SkipWithError("the channel database did not load");
      break;
    }
    benchmark::DoNotOptimize(channels->data());
  }
}

// The loaders' baseline for `file`.
void read_file(benchmark::State& state, const std::filesystem::path& file) {
  for (auto _ : state) {
    std::size_t size = 0;
    auto bytes = read_whole_file(file, size);
    benchmark::DoNotOptimize(bytes.get());
  }
}

void BM_ReadDatabaseFile(benchmark::State& state) {
  read_file(state, database(static_cast<std::size_t>(state.range(0))).file);
}

// The floor of a load: the file read with one read into a fresh buffer,
// and the same channels made from it by the shortest correct code
// (floor_channel).
void BM_ReadAndDecodeDatabase(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Database& db = database(count);
  constexpr std::size_t header = sizeof(ChListFormat::TStorageFileHeader);
  for (auto _ : state) {
    std::size_t size = 0;
    const auto bytes = read_whole_file(db.file, size);
    ChFormat::ChannelList channels;
    channels.reserve(count);
    const auto* records = reinterpret_cast<const TChannelInfoStruct*>(bytes.get() + header);
    for (std::size_t i = 0; i < count; ++i) channels.push_back(floor_channel(records[i]));
    benchmark::DoNotOptimize(channels.data());
  }
}

// The floor a loader written for speed would reach: the same channels made
// from the file read 512 records at a time into one reused buffer.
void BM_ReadBlocksAndDecodeDatabase(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Database& db = database(count);
  for (auto _ : state) {
    auto channels = floor_load_in_blocks(db.file);
    if (!channels || channels->size() != count) {
      state.SkipWithError("the channel database did not read");
      break;
    }
    benchmark::DoNotOptimize(channels->data());
  }
}

// The saves replace a file of their own, on the real disk (the flush's
// time, for reference) and on a memory file system (the CPU's).
struct SaveTarget {
  explicit SaveTarget(std::size_t count, const std::filesystem::path& base)
      : directory(base), channels(make_channels(count)), path(utf16_of(directory.path()) + u"/") {}
  TemporaryDirectory directory;
  ChFormat::ChannelList channels;
  std::u16string path;
};

SaveTarget& save_target(std::size_t count, bool in_memory) {
  static std::map<std::pair<std::size_t, bool>, std::unique_ptr<SaveTarget>> targets;
  auto& target = targets[{count, in_memory}];
  if (!target)
    target = std::make_unique<SaveTarget>(count, in_memory ? memory_file_system() : std::filesystem::temp_directory_path());
  return *target;
}

void save_channel_list(benchmark::State& state, bool in_memory) {
  SaveTarget& target = save_target(static_cast<std::size_t>(state.range(0)), in_memory);
  for (auto _ : state) {
    if (!ChFormat::List::SaveChannelList(target.path, target.channels)) {
      state.SkipWithError("the channel database was not saved");
      break;
    }
  }
}

void BM_SaveChannelList(benchmark::State& state) { save_channel_list(state, false); }
void BM_SaveChannelListInMemory(benchmark::State& state) { save_channel_list(state, true); }

bool write_flush_rename(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        const std::uint8_t* bytes, std::size_t size) {
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, bytes + done, size - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  const bool flushed = done == size && fsync(fd) == 0;
  close(fd);
  return flushed && std::rename(temporary.c_str(), target.c_str()) == 0;
}

void write_flush_rename(benchmark::State& state, bool in_memory) {
  const auto count = static_cast<std::size_t>(state.range(0));
  SaveTarget& target = save_target(count, in_memory);
  std::size_t size = 0;
  const auto bytes = read_whole_file(database(count).file, size);
  const auto file = target.directory.path() / "Channels.dat";
  const auto temporary = target.directory.path() / "Channels.dat.tmp";
  for (auto _ : state) {
    if (!write_flush_rename(temporary, file, bytes.get(), size)) {
      state.SkipWithError("the bytes were not written");
      break;
    }
  }
}

void BM_WriteFlushRename(benchmark::State& state) { write_flush_rename(state, false); }
void BM_WriteFlushRenameInMemory(benchmark::State& state) { write_flush_rename(state, true); }

void load_tree(benchmark::State& state, const std::filesystem::path& file, std::size_t folders) {
  const auto name = utf16_of(file);
  for (auto _ : state) {
    auto tree = ChFormat::List::LoadTree(name);
    if (!tree || !tree->m_Nodes || tree->m_Nodes->size() != folders) {
      state.SkipWithError("the tree did not load");
      break;
    }
    benchmark::DoNotOptimize(tree.get());
  }
}

void BM_LoadTree(benchmark::State& state) { load_tree(state, fixtures().tree_file, tree_folders); }

void BM_ReadTreeFile(benchmark::State& state) { read_file(state, fixtures().tree_file); }

// Many small folders: what reading folder by folder costs most.
void BM_LoadTreeOfSmallFolders(benchmark::State& state) {
  load_tree(state, fixtures().small_tree_file, small_tree_folders);
}

// The floor of a tree: one read of the file, then the same folders made
// from it by the shortest code, each caption and id array new.
void read_tree_and_make_folders(benchmark::State& state, const std::filesystem::path& file, std::size_t folders) {
  constexpr std::size_t header = sizeof(ChListFormat::TChannelTreeFileHeader);
  constexpr std::size_t folder_size = sizeof(ChListFormat::TChannelTreeFolder);
  constexpr std::size_t id_size = sizeof(ChListFormat::TChannelIdEx2);
  for (auto _ : state) {
    std::size_t size = 0;
    const auto bytes = read_whole_file(file, size);
    auto nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>(folders);
    std::size_t position = header;
    for (ChFormat::CTreeNode& node : *nodes) {
      ChListFormat::TChannelTreeFolder folder;
      std::memcpy(&folder, bytes.get() + position, folder_size);
      position += folder_size;
      node.m_Caption = folder.Caption.read();
      node.m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>();
      node.m_IDs->reserve(folder.IdCount);
      for (std::uint32_t i = 0; i < folder.IdCount; ++i, position += id_size)
        node.m_IDs->emplace_back(reinterpret_cast<const ChListFormat::TChannelIdEx2*>(bytes.get() + position));
    }
    benchmark::DoNotOptimize(nodes.get());
  }
}

void BM_ReadTreeAndMakeFolders(benchmark::State& state) {
  read_tree_and_make_folders(state, fixtures().tree_file, tree_folders);
}
void BM_ReadSmallTreeAndMakeFolders(benchmark::State& state) {
  read_tree_and_make_folders(state, fixtures().small_tree_file, small_tree_folders);
}

// Every name of a large tree index.
void BM_LoadTreeList(benchmark::State& state) {
  const Fixtures& f = fixtures();
  for (auto _ : state) {
    auto names = ChFormat::List::LoadTreeList(f.index_path);
    if (names.size() != index_names) {
      state.SkipWithError("the tree index did not load");
      break;
    }
    benchmark::DoNotOptimize(names.data());
  }
}

// A plain reader of the same index: the file read, its lines walked, the
// value of every "nameN=" line taken as UTF-16.
void BM_ParseIndexFile(benchmark::State& state) {
  const Fixtures& f = fixtures();
  for (auto _ : state) {
    std::size_t size = 0;
    const auto bytes = read_whole_file(f.index_file, size);
    std::vector<std::u16string> names;
    for (std::size_t line = 0; line < size;) {
      std::size_t end = line;
      while (end < size && bytes[end] != '\r' && bytes[end] != '\n') ++end;
      const auto* text = reinterpret_cast<const char*>(bytes.get() + line);
      const std::size_t length = end - line;
      if (length > 4 && std::memcmp(text, "name", 4) == 0) {
        if (const void* equals = std::memchr(text, '=', length)) {
          const auto* value = static_cast<const char*>(equals) + 1;
          names.emplace_back(value, text + length);
        }
      }
      line = end;
      while (line < size && (bytes[line] == '\r' || bytes[line] == '\n')) ++line;
    }
    if (names.size() != index_names) {
      state.SkipWithError("the tree index was not parsed");
      break;
    }
    benchmark::DoNotOptimize(names.data());
  }
}

// Its reference is the same call under Wine (ini_file_wine.cpp), its floor
// a plain native reader.
void BM_IniReadString(benchmark::State& state) {
  const Fixtures& f = fixtures();
  const IniFiles::CIniFile ini(utf16_of(f.ini_file));
  for (auto _ : state) {
    auto value = ini.ReadString(f.ini_section, f.ini_key, u"");
    if (value.empty()) {
      state.SkipWithError("the INI key was not found");
      break;
    }
    benchmark::DoNotOptimize(value.data());
  }
}

bool same_ascii_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls `line(text)` for every line of the bytes, without its line end;
// stops when it returns false.
template <class Line>
void for_each_line(const std::uint8_t* bytes, std::size_t size, Line line) {
  for (std::size_t at = 0; at < size;) {
    const auto* begin = reinterpret_cast<const char*>(bytes + at);
    const void* newline = std::memchr(begin, '\n', size - at);
    const std::size_t length = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - begin) : size - at;
    std::string_view text(begin, length);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!line(text)) return;
    at += length + 1;
  }
}

// A plain native reader: the file read, its lines walked to the section and
// the key, the value taken as UTF-16.
void BM_NativeIniLookup(benchmark::State& state) {
  const Fixtures& f = fixtures();
  const std::string section(f.ini_section.begin(), f.ini_section.end());
  const std::string key(f.ini_key.begin(), f.ini_key.end());
  for (auto _ : state) {
    std::size_t size = 0;
    const auto bytes = read_whole_file(f.ini_file, size);
    bool in_section = false;
    std::u16string value;
    for_each_line(bytes.get(), size, [&](std::string_view line) {
      line = trimmed(line);
      if (!line.empty() && line.front() == '[') {
        const auto close = line.find(']');
        in_section = close != std::string_view::npos && same_ascii_name(trimmed(line.substr(1, close - 1)), section);
        return true;
      }
      if (!in_section) return true;
      const auto equals = line.find('=');
      if (equals == std::string_view::npos || !same_ascii_name(trimmed(line.substr(0, equals)), key)) return true;
      const auto text = trimmed(line.substr(equals + 1));
      value.assign(text.begin(), text.end());
      return false;
    });
    if (value.empty()) {
      state.SkipWithError("the INI key was not found");
      break;
    }
    benchmark::DoNotOptimize(value.data());
  }
}

// Every key of a file of 10,000, through the library: after the first read
// the file's contents are kept, so this is the cost of the lookups.
void BM_IniReadEveryKey(benchmark::State& state) {
  const LargeIni& f = large_ini();
  const IniFiles::CIniFile ini(utf16_of(f.file));
  for (auto _ : state) {
    std::size_t found = 0;
    for (const auto& [section, key] : f.keys) found += ini.ReadString(section, key, u"").empty() ? 0 : 1;
    if (found != f.keys.size()) {
      state.SkipWithError("an INI key was not found");
      break;
    }
  }
}

// One native parse of the same file: read, every line split into its
// section, key and value.
void BM_NativeIniParse(benchmark::State& state) {
  const LargeIni& f = large_ini();
  struct Entry {
    std::string_view section, key, value;
  };
  for (auto _ : state) {
    std::size_t size = 0;
    const auto bytes = read_whole_file(f.file, size);
    std::vector<Entry> entries;
    entries.reserve(f.keys.size());
    std::string_view section;
    for_each_line(bytes.get(), size, [&](std::string_view line) {
      line = trimmed(line);
      if (!line.empty() && line.front() == '[') {
        const auto close = line.find(']');
        if (close != std::string_view::npos) section = trimmed(line.substr(1, close - 1));
        return true;
      }
      const auto equals = line.find('=');
      if (equals != std::string_view::npos)
        entries.push_back({section, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))});
      return true;
    });
    if (entries.size() != f.keys.size()) {
      state.SkipWithError("the INI file was not parsed");
      break;
    }
    benchmark::DoNotOptimize(entries.data());
  }
}

// The same parse, and for each of the 10,000 reads the one system call a
// read needs to learn whether the file changed: a poll of a watch of the
// file. A read that must show any process's change at once pays at least
// this much.
void BM_NativeIniParseAndACheckPerRead(benchmark::State& state) {
  const LargeIni& f = large_ini();
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch == -1 || inotify_add_watch(watch, f.file.c_str(), IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF) == -1) {
    state.SkipWithError("no file watch");
    if (watch != -1) close(watch);
    return;
  }
  for (auto _ : state) {
    std::size_t lines = 0;
    std::size_t size = 0;
    const auto bytes = read_whole_file(f.file, size);
    for_each_line(bytes.get(), size, [&](std::string_view) { return ++lines, true; });
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
      pollfd ready{watch, POLLIN, 0};
      benchmark::DoNotOptimize(poll(&ready, 1, 0));
    }
    benchmark::DoNotOptimize(lines);
  }
  close(watch);
}

}  // namespace

#define SELVANE_SIZES ->Arg(10'000)->Arg(100'000)->Arg(1'000'000)
BENCHMARK(BM_LoadChannelList) SELVANE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDatabaseFile) SELVANE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndDecodeDatabase) SELVANE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBlocksAndDecodeDatabase) SELVANE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveChannelListInMemory) SELVANE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFlushRenameInMemory) SELVANE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
#undef SELVANE_SIZES
// The disk's flush times vary most: more repetitions for a steady median.
BENCHMARK(BM_SaveChannelList)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFlushRename)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTreeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTreeAndMakeFolders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTreeOfSmallFolders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSmallTreeAndMakeFolders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTreeList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseIndexFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IniReadString)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NativeIniLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IniReadEveryKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NativeIniParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NativeIniParseAndACheckPerRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace selvane::bench
