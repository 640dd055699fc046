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

void BM_LoadTree(benchmark::State& state) {
  const auto name = utf16_of(fixtures().tree_file);
  for (auto _ : state) {
    auto tree = ChFormat::List::LoadTree(name);
    if (!tree || !tree->m_Nodes || tree->m_Nodes->size() != tree_folders) {
      state.SkipWithError("the tree did not load");
      break;
    }
    benchmark::DoNotOptimize(tree.get());
  }
}

void BM_ReadTreeFile(benchmark::State& state) { read_file(state, fixtures().tree_file); }

// The plain way of loading: the whole file read into one buffer, then the
// ids' bytes copied into new arrays of id-sized slots, nothing converted.
void BM_ReadTreeFileAndMoveIds(benchmark::State& state) {
  const Fixtures& f = fixtures();
  constexpr std::size_t header = sizeof(ChListFormat::TChannelTreeFileHeader);
  constexpr std::size_t folder = sizeof(ChListFormat::TChannelTreeFolder);
  constexpr std::size_t id = sizeof(ChListFormat::TChannelIdEx2);
  constexpr std::size_t slot = sizeof(SelvaneEngine::CChannelID);
  for (auto _ : state) {
    std::size_t size = 0;
    auto bytes = read_whole_file(f.tree_file, size);
    std::vector<std::unique_ptr<unsigned char[]>> folders(tree_folders);
    std::size_t position = header;
    for (auto& ids : folders) {
      position += folder;
      ids = std::make_unique_for_overwrite<unsigned char[]>(tree_ids_per_folder * slot);
      for (std::size_t i = 0; i < tree_ids_per_folder; ++i, position += id)
        std::memcpy(ids.get() + i * slot, bytes.get() + position, id);
    }
    benchmark::DoNotOptimize(folders.data());
  }
}

// What one thread must at least do: each folder's ids read straight into an
// array of the size the loaded ids take, the rest of the array written
// once, nothing converted.
void BM_ReadTreeIntoArraysOfTheirSize(benchmark::State& state) {
  const Fixtures& f = fixtures();
  constexpr std::size_t header = sizeof(ChListFormat::TChannelTreeFileHeader);
  constexpr std::size_t folder = sizeof(ChListFormat::TChannelTreeFolder);
  constexpr std::size_t stored = tree_ids_per_folder * sizeof(ChListFormat::TChannelIdEx2);
  constexpr std::size_t loaded = tree_ids_per_folder * sizeof(SelvaneEngine::CChannelID);
  for (auto _ : state) {
    const int fd = open(f.tree_file.c_str(), O_RDONLY | O_CLOEXEC);
    bool read_all = fd >= 0 && lseek(fd, header, SEEK_SET) == static_cast<off_t>(header);
    std::vector<std::unique_ptr<unsigned char[]>> folders(tree_folders);
    for (auto& ids : folders) {
      unsigned char record[folder];
      ids = std::make_unique_for_overwrite<unsigned char[]>(loaded);
      read_all = read_all && read(fd, record, folder) == static_cast<ssize_t>(folder) &&
                 read(fd, ids.get(), stored) == static_cast<ssize_t>(stored);
      std::memset(ids.get() + stored, 0, loaded - stored);
    }
    if (fd >= 0) close(fd);
    if (!read_all) {
      state.SkipWithError("the tree file was not read");
      break;
    }
    benchmark::DoNotOptimize(folders.data());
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
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTreeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTreeFileAndMoveIds)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTreeIntoArraysOfTheirSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IniReadString)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace selvane::bench
