// SPDX-License-Identifier: MIT
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "selvane/storage/channel_database.hpp"

#include "selvane/platform/file_replace.hpp"
#include "selvane/storage/file_io.hpp"
#include "selvane/storage/file_rules.hpp"

namespace ChFormat {
namespace {

using ChListFormat::TChannelInfoStruct;
using ChListFormat::TStorageFileHeader;
namespace detail = selvane::detail;

constexpr std::uint32_t written_version = 114;
constexpr std::uint32_t header_size = sizeof(TStorageFileHeader);
constexpr std::uint32_t record_size = sizeof(TChannelInfoStruct);
constexpr std::size_t save_block_records = 512;
// A load reads this many records at a time through one buffer that stays
// in the cache: a buffer for the whole file would cost more in fresh pages
// than making the channels does, and would double the load's peak memory.
constexpr std::size_t load_block_records = 512;
// Blocks a worker may encode ahead of the write; few enough to stay in
// the cache. A worker that got that far waits until half are written, so
// it is woken once for several blocks.
constexpr std::size_t save_blocks_ahead = 8;
// For shorter lists starting the worker costs about what it saves.
constexpr std::size_t overlap_from_channels = 32 * save_block_records;

std::u16string database_name(const selvane::Text& path) { return path.value_or(u"") + u"Channels.dat"; }

}  // namespace

std::optional<ChannelList> List::LoadChannelList(const selvane::Text& path) {
  return selvane::load_channel_database(database_name(path));
}

bool List::SaveChannelList(const selvane::Text& path, const ChannelList& channels) {
  return selvane::save_channel_database(database_name(path), channels);
}

}  // namespace ChFormat

namespace selvane {

using ChFormat::ChannelList;

namespace {

using ChListFormat::TChannelInfoStruct;

// The data area of an open database, read front to back in blocks through
// one buffer. Every byte of the area is read, the bytes that records step
// over and those after the last record too, so an area that cannot be read
// whole fails the load as a single read of it would; nothing past the area
// is read, whatever the file holds by then.
class data_area_reader {
 public:
  data_area_reader(HANDLE file, std::size_t area_size)
      : file_(file),
        area_size_(area_size),
        capacity_(area_size < ChFormat::load_block_records * sizeof(TChannelInfoStruct)
                      ? area_size
                      : ChFormat::load_block_records * sizeof(TChannelInfoStruct)),
        buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_)) {}

  // The record at `position` of the area; none when the file would not give
  // its bytes. The walk asks only where a whole record fits in the area, at
  // positions that never go back.
  const TChannelInfoStruct* record_at(std::size_t position) {
    constexpr std::size_t record_size = sizeof(TChannelInfoStruct);
    if (position < start_ || position > area_size_ || area_size_ - position < record_size) return nullptr;
    if (position - start_ + record_size > filled_ && !refill_from(position)) return nullptr;
    return reinterpret_cast<const TChannelInfoStruct*>(buffer_.get() + (position - start_));
  }

  // Reads what is left of the area after the last record.
  bool read_rest() {
    while (read_ < area_size_) {
      if (!read_block(0, capacity_)) return false;
    }
    return true;
  }

 private:
  // Makes the buffer start at `position`, keeping what of it was read
  // already and reading past the bytes a long record steps over.
  bool refill_from(std::size_t position) {
    std::size_t kept = 0;
    if (position < read_) {
      kept = read_ - position;
      std::memmove(buffer_.get(), buffer_.get() + (position - start_), kept);
    } else {
      while (read_ < position) {
        if (!read_block(0, position - read_ < capacity_ ? position - read_ : capacity_)) return false;
      }
    }
    start_ = position;
    filled_ = kept;
    if (!read_block(kept, capacity_ - kept)) return false;
    filled_ = read_ - start_;
    return true;
  }

  // Reads up to `room` bytes of the area into the buffer at `at`.
  bool read_block(std::size_t at, std::size_t room) {
    const std::size_t left = area_size_ - read_;
    const std::size_t count = left < room ? left : room;
    if (!detail::read_exactly(file_, buffer_.get() + at, count)) return false;
    read_ += count;
    return true;
  }

  HANDLE file_;
  const std::size_t area_size_;
  const std::size_t capacity_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t start_ = 0;   // the area's position of the buffer's first byte
  std::size_t filled_ = 0;  // the bytes of the buffer that hold the area
  std::size_t read_ = 0;    // the area's bytes read so far
};

}  // namespace

std::optional<ChannelList> load_channel_database(const std::u16string& file_name) {
  using namespace ChFormat;
  const detail::file_handle file(detail::open_for_loading(file_name));
  if (!file.valid()) return std::nullopt;

  TStorageFileHeader header{};
  if (!detail::read_exactly(file.get(), &header, sizeof header)) return std::nullopt;
  const auto size = detail::file_size(file.get());
  selvane::file_check check;
  if (!size || !detail::database_header_loads(header, *size, check)) return std::nullopt;
  // A count that cannot fit is refused before a list is reserved for it;
  // the walk below would refuse it as well, at the record that runs out.
  const std::size_t data_size = header.FileSize - header.DataOffset;
  if (header.RecordCount > data_size / record_size) return std::nullopt;
  if (!detail::seek_to(file.get(), header.DataOffset)) return std::nullopt;

  data_area_reader area(file.get(), data_size);
  ChannelList channels;
  channels.reserve(header.RecordCount);
  if (!detail::walk_database_records_by(
          data_size, header.RecordCount, header.DataOffset, check,
          [&area](std::size_t position) { return area.record_at(position); },
          [&channels](const TChannelInfoStruct* record) {
            channels.push_back(std::make_shared<SelvaneEngine::CChannel>(record));
          }) ||
      !area.read_rest())
    return std::nullopt;
  return channels;
}

namespace {

bool savable(const ChannelList& channels) {
  using namespace ChFormat;
  if (channels.size() > (0xFFFFFFFFu - header_size) / record_size) return false;
  for (const auto& channel : channels)
    if (!channel) return false;
  return true;
}

using ChFormat::save_block_records;
using ChFormat::overlap_from_channels;
using ChFormat::save_blocks_ahead;
using ChListFormat::TChannelInfoStruct;

void encode_block(const ChannelList& channels, std::size_t first, std::size_t records, TChannelInfoStruct* block) {
  for (std::size_t i = 0; i < records; ++i) channels[first + i]->ToEngineFormat(&block[i]);
}

// Encoding a block costs a tenth of writing it to a memory file system and
// more where the channels lie scattered in memory: a worker encodes the
// next blocks while this thread writes the last, so a save costs little
// more than its write. `put` runs on this thread only.
class OverlappedEncoder {
 public:
  OverlappedEncoder(const ChannelList& channels, std::size_t blocks)
      : channels_(channels), blocks_(blocks) {
    for (auto& slot : slots_) slot = std::make_unique_for_overwrite<TChannelInfoStruct[]>(save_block_records);
  }
  OverlappedEncoder(const OverlappedEncoder&) = delete;
  OverlappedEncoder& operator=(const OverlappedEncoder&) = delete;

  // False where no worker could be started; nothing was put then.
  template <class Put>
  bool run(Put& put, bool& put_failed) {
    std::thread worker;
    try {
      worker = std::thread([this] { encode_all(); });
    } catch (const std::system_error&) {
      return false;
    }
    try {
      write_all(put, put_failed);
    } catch (...) {
      stop(worker);
      throw;
    }
    stop(worker);
    return true;
  }

 private:
  template <class Put>
  void write_all(Put& put, bool& put_failed) {
    for (std::size_t block = 0; block < blocks_; ++block) {
      {
        std::unique_lock lock(mutex_);
        if (encoded_ <= block) {
          writer_waits_ = true;
          changed_.wait(lock, [&] { return encoded_ > block; });
          writer_waits_ = false;
        }
      }
      if (!put(slots_[block % save_blocks_ahead].get(), sizeof(TChannelInfoStruct) * records_of(block))) {
        put_failed = true;
        return;
      }
      const std::lock_guard lock(mutex_);
      written_ = block + 1;
      if (encoder_waits_ && encoded_ - written_ <= save_blocks_ahead / 2) changed_.notify_all();
    }
  }

  void stop(std::thread& worker) {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
      changed_.notify_all();
    }
    worker.join();
  }

  std::size_t records_of(std::size_t block) const {
    const std::size_t first = block * save_block_records;
    return channels_.size() - first < save_block_records ? channels_.size() - first : save_block_records;
  }

  void encode_all() {
    for (std::size_t block = 0; block < blocks_; ++block) {
      {
        std::unique_lock lock(mutex_);
        if (block - written_ >= save_blocks_ahead) {
          encoder_waits_ = true;
          changed_.wait(lock, [&] { return stopped_ || block - written_ <= save_blocks_ahead / 2; });
          encoder_waits_ = false;
        }
        if (stopped_) return;
      }
      encode_block(channels_, block * save_block_records, records_of(block),
                   slots_[block % save_blocks_ahead].get());
      const std::lock_guard lock(mutex_);
      encoded_ = block + 1;
      if (writer_waits_) changed_.notify_all();
    }
  }

  const ChannelList& channels_;
  const std::size_t blocks_;
  std::unique_ptr<TChannelInfoStruct[]> slots_[save_blocks_ahead];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t encoded_ = 0;
  std::size_t written_ = 0;
  bool stopped_ = false;
  bool writer_waits_ = false;
  bool encoder_waits_ = false;
};

// Hands the file's bytes to `put(bytes, count)` in order; false as soon as
// `put` fails.
template <class Put>
bool put_database(const ChannelList& channels, Put put, bool overlapped) {
  using namespace ChFormat;
  const std::size_t count = channels.size();

  TStorageFileHeader header{};
  header.Magic = TStorageFileHeader::magic;
  header.FormatVersion = written_version;
  header.DataOffset = header_size;
  header.RecordCount = static_cast<std::uint32_t>(count);
  header.FileSize = header_size + record_size * header.RecordCount;
  if (!put(&header, sizeof header)) return false;

  if (overlapped && count >= overlap_from_channels) {
    OverlappedEncoder encoder(channels, (count + save_block_records - 1) / save_block_records);
    bool put_failed = false;
    if (encoder.run(put, put_failed)) return !put_failed;
  }

  // The records go out in blocks of many through one buffer that stays in
  // the cache. A buffer for the whole list would cost more in fresh pages
  // than converting the channels does.
  const std::size_t block_size = count < save_block_records ? count : save_block_records;
  const auto block = std::make_unique_for_overwrite<TChannelInfoStruct[]>(block_size);
  for (std::size_t first = 0; first < count; first += block_size) {
    const std::size_t records = count - first < block_size ? count - first : block_size;
    encode_block(channels, first, records, block.get());
    if (!put(block.get(), record_size * records)) return false;
  }
  return true;
}

}  // namespace

bool save_channel_database(const std::u16string& file_name, const ChannelList& channels) {
  if (!savable(channels)) return false;
  return platform::replace_file(file_name, [&](HANDLE file) {
    return put_database(channels, [file](const void* bytes, std::size_t count) {
      return detail::write_all(file, bytes, count);
    }, true);
  });
}

std::optional<std::string> channel_database_bytes(const ChannelList& channels) {
  using namespace ChFormat;
  if (!savable(channels)) return std::nullopt;
  std::string out;
  out.reserve(header_size + record_size * channels.size());
  put_database(channels, [&out](const void* bytes, std::size_t count) {
    out.append(static_cast<const char*>(bytes), count);
    return true;
  }, false);
  return out;
}

}  // namespace selvane
