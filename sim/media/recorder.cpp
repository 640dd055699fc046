// SPDX-License-Identifier: MIT
#include "sim/media/recorder.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/win32api.hpp"
#include "sim/engine/clock.hpp"
#include "sim/media/test_card.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/native_names.hpp"
#endif

namespace selvane::sim {
namespace {

// How often the writer looks at the clock, and how many frames it buffers
// before a write.
constexpr std::chrono::milliseconds writer_period{100};
constexpr std::uint64_t frames_per_write = 250;

// The clock's time as the test card shows it, on the screen as recorded.
std::string card_time(std::int64_t instant) { return video::clock_time_text(clock_filetime(instant)); }

// The platform layer's name of `path`: on posix any bytes, losslessly.
std::u16string platform_name(const std::filesystem::path& path) {
#if defined(_WIN32)
  return path.u16string();
#else
  return platform::posix::wide_name_of(path.string());
#endif
}

class recorder {
 public:
  ~recorder() { (void)stop(); }

  bool start(const std::filesystem::path& path, ts::program_info program) {
    const std::lock_guard lock(mutex_);
    if (file_ != INVALID_HANDLE_VALUE) return false;
    const std::u16string name = platform_name(path);
    // A new file only, never one that is there or a link planted at the
    // name; others may read it while it grows.
    file_ = CreateFileW(platform::wide(name), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    path_ = path;
    started_ = clock_now();
    multiplexer_ = std::make_unique<ts::multiplexer>(std::move(program), started_, ts::multiplexer_sources{&card_time});
    bytes_ = 0;
    error_ = ERROR_SUCCESS;
    stopping_ = false;
    catch_up();  // the tables stand at the very start of the file
    try {
      writer_ = std::thread(&recorder::run, this);
    } catch (const std::system_error&) {
      CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      multiplexer_.reset();
      (void)DeleteFileW(platform::wide(name));
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    return true;
  }

  std::optional<recording_status> status() {
    const std::lock_guard lock(mutex_);
    if (file_ == INVALID_HANDLE_VALUE) return std::nullopt;
    catch_up();
    return current();
  }

  std::optional<recording_status> stop() {
    {
      const std::lock_guard lock(mutex_);
      if (file_ == INVALID_HANDLE_VALUE) return std::nullopt;
      catch_up();
      stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    const std::lock_guard lock(mutex_);
    // The recording is done only once it is on the disk: a flush or close
    // that fails fails it, as a write does.
    if (error_ == ERROR_SUCCESS && FlushFileBuffers(file_) == 0) error_ = failure_code();
    if (CloseHandle(file_) == 0 && error_ == ERROR_SUCCESS) error_ = failure_code();
    file_ = INVALID_HANDLE_VALUE;
    const recording_status last = current();
    multiplexer_.reset();
    return last;
  }

 private:
  recording_status current() const {
    const std::int64_t frames = static_cast<std::int64_t>(multiplexer_->frames_written());
    return recording_status{path_,  started_, frames > 0 ? (frames - 1) * ts::frame_ticks : 0,
                            bytes_, error_ != ERROR_SUCCESS, static_cast<std::uint32_t>(error_)};
  }

  // The last error of the call that failed; a call that names none still
  // failed.
  static DWORD failure_code() {
    const DWORD code = GetLastError();
    return code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
  }

  // Writes the frames that the clock has come to, each block straight to
  // the system. Called with the lock held.
  void catch_up() {
    if (error_ != ERROR_SUCCESS) return;
    const std::int64_t now = clock_now();
    const std::uint64_t due = now < started_ ? 1 : static_cast<std::uint64_t>((now - started_) / ts::frame_ticks) + 1;
    std::vector<std::uint8_t> buffer;
    while (multiplexer_->frames_written() < due && error_ == ERROR_SUCCESS) {
      buffer.clear();
      for (std::uint64_t n = 0; n < frames_per_write && multiplexer_->frames_written() < due; ++n)
        multiplexer_->write_frame(buffer);
      if (!platform::write_all(file_, buffer.data(), buffer.size())) {
        error_ = failure_code();
      } else {
        bytes_ += buffer.size();
      }
    }
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && error_ == ERROR_SUCCESS) {
      wake_.wait_for(lock, writer_period, [this] { return stopping_; });
      if (!stopping_) catch_up();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread writer_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::filesystem::path path_;
  std::unique_ptr<ts::multiplexer> multiplexer_;
  std::int64_t started_ = 0;
  std::uint64_t bytes_ = 0;
  DWORD error_ = ERROR_SUCCESS;  // why the recording failed; it ends there
  bool stopping_ = false;
};

recorder& recorder_instance() {
  static recorder instance;
  return instance;
}

}  // namespace

bool recorder_start(const std::filesystem::path& path, ts::program_info program) {
  return recorder_instance().start(path, std::move(program));
}

std::optional<recording_status> recorder_status() { return recorder_instance().status(); }

std::optional<recording_status> recorder_stop() { return recorder_instance().stop(); }

}  // namespace selvane::sim
