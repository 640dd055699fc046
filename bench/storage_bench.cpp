// The channel files: loading and saving the channel database, loading a
// tree, and reading an INI key. Each beside its floor: the file's bytes
// read or written and flushed with no conversion at all.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/fixtures.hpp"
#include "selvane/storage/ini_file.hpp"
#include "selvane/storage/list.hpp"

namespace selvane::bench {
namespace {

void BM_LoadChannelList(benchmark::State& state) {
  const Fixtures& f = fixtures();
  for (auto _ : state) {
    auto channels = ChFormat::List::LoadChannelList(f.database_path);
    if (!channels || channels->size() != database_channels) {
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

void BM_ReadDatabaseFile(benchmark::State& state) { read_file(state, fixtures().database_file); }

// The saves replace a file of their own, beside the fixtures.
struct SaveTarget {
  TemporaryDirectory directory;
  ChFormat::ChannelList channels = make_channels(database_channels);
  std::u16string path = utf16_of(directory.path()) + u"/";
};

SaveTarget& save_target() {
  static SaveTarget target;
  return target;
}

void BM_SaveChannelList(benchmark::State& state) {
  SaveTarget& target = save_target();
  for (auto _ : state) {
    if (!ChFormat::List::SaveChannelList(target.path, target.channels)) {
      state.SkipWithError("the channel database was not saved");
      break;
    }
  }
}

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

void BM_WriteFlushRename(benchmark::State& state) {
  SaveTarget& target = save_target();
  std::size_t size = 0;
  const auto bytes = read_whole_file(fixtures().database_file, size);
  const auto file = target.directory.path() / "Channels.dat";
  const auto temporary = target.directory.path() / "Channels.dat.tmp";
  for (auto _ : state) {
    if (!write_flush_rename(temporary, file, bytes.get(), size)) {
      state.SkipWithError("the bytes were not written");
      break;
    }
  }
}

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

// Its baseline is the same call under Wine (ini_file_wine.cpp).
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

}  // namespace

BENCHMARK(BM_LoadChannelList)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadDatabaseFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
// The disk's flush times vary most: more repetitions for a steady median.
BENCHMARK(BM_SaveChannelList)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteFlushRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTreeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
// Allocation-bound and short: more repetitions for a steady median.
BENCHMARK(BM_ReadTreeAndMakeFolders)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadTreeOfSmallFolders)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadSmallTreeAndMakeFolders)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadTreeList)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseIndexFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_IniReadString)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace selvane::bench
