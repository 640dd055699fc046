// SPDX-License-Identifier: MIT
#include "selvane/platform/posix/profile_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

#include "selvane/platform/posix/file_watch.hpp"
#include "selvane/platform/posix/native_names.hpp"

namespace selvane::platform::posix {
namespace {

// What tells one state of a file from another.
struct file_identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const file_identity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

file_identity identity_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// The bytes of a file with the identity they were read under; an empty file
// of no identity when there is none.
struct file_bytes {
  std::string bytes;
  std::optional<file_identity> identity;
};

file_bytes read_bytes(const std::string& path) {
  file_bytes out;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd == -1) return out;
  struct stat info {};
  if (fstat(fd, &info) == -1 || !S_ISREG(info.st_mode)) {
    close(fd);
    return out;
  }
  // Read at the size the file has now; a file that grows meanwhile is read
  // on to its end, and its next state shows at the next call.
  out.bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == out.bytes.size()) out.bytes.resize(out.bytes.size() + 8192);
    const ssize_t got = read(fd, out.bytes.data() + done, out.bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  out.bytes.resize(done);
  out.identity = identity_of(info);
  close(fd);
  return out;
}

struct cache_entry {
  std::u16string name;  // as the callers give it
  file_identity identity;
  std::shared_ptr<const parsed_profile> parsed;
  // Whether a change made after the read would show in the identity: a file
  // written in place again within the clock tick of its last change keeps
  // its times, so a parse made that close to the change is not kept.
  bool settled = false;
  // While the kernel watches the file for the cache, a call needs nothing
  // but the watch's word that nothing happened.
  file_watch::ticket watch = 0;
};

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// File times come from a clock of a few milliseconds' grain.
constexpr std::int64_t settle_time = 50'000'000;

bool settled(const file_identity& identity, const timespec& read_at) {
  const std::int64_t last_change = std::max(nanoseconds(identity.modified), nanoseconds(identity.changed));
  return nanoseconds(read_at) - last_change > settle_time;
}

struct profile_cache {
  std::mutex mutex;
  std::vector<cache_entry> entries;  // few: a program reads a handful of files

  cache_entry* find(std::u16string_view name) {
    for (cache_entry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  void erase(std::u16string_view name) {
    if (cache_entry* e = find(name)) {
      file_watch::instance().forget(e->watch);
      if (e != &entries.back()) *e = std::move(entries.back());
      entries.pop_back();
    }
  }
};

profile_cache& cache() {
  static profile_cache instance;
  return instance;
}

}  // namespace

std::string read_profile_bytes(const std::string& path) { return read_bytes(path).bytes; }

std::shared_ptr<const parsed_profile> current_profile(std::u16string_view name) {
  static const auto nothing = std::make_shared<const parsed_profile>();
  auto& watches = file_watch::instance();
  if (name.empty()) return nothing;
  profile_cache& c = cache();
  {
    const std::lock_guard lock(c.mutex);
    const cache_entry* kept = c.find(name);
    if (kept != nullptr && kept->watch != 0 && watches.unchanged(kept->watch)) return kept->parsed;
  }
  const std::string path = native_name(name);
  // Watched from before the read, so a change while it reads shows next time.
  file_watch::ticket watch = 0;
  {
    const std::lock_guard lock(c.mutex);
    watch = watches.watch(path);
  }
  struct stat info {};
  if (stat(path.c_str(), &info) == -1 || !S_ISREG(info.st_mode)) {
    const std::lock_guard lock(c.mutex);
    watches.forget(watch);
    c.erase(name);
    return nothing;
  }
  if (watch == 0) {
    const std::lock_guard lock(c.mutex);
    const cache_entry* kept = c.find(name);
    if (kept != nullptr && kept->settled && kept->identity == identity_of(info)) return kept->parsed;
  }
  timespec read_at{};
  clock_gettime(CLOCK_REALTIME, &read_at);
  const file_bytes read = read_bytes(path);
  auto parsed = parse_profile(read.bytes);
  const std::lock_guard lock(c.mutex);
  if (!read.identity) {
    watches.forget(watch);
    return parsed;
  }
  c.erase(name);
  // A bound keeps a program that walks thousands of files from keeping
  // every one.
  if (c.entries.size() >= 64) {
    for (const cache_entry& e : c.entries) watches.forget(e.watch);
    c.entries.clear();
  }
  c.entries.push_back({std::u16string(name), *read.identity, parsed, settled(*read.identity, read_at), watch});
  return parsed;
}

}  // namespace selvane::platform::posix
