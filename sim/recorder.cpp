/*
 * Writes a multiplexed program to a file at the pace of the engine's clock. Starting a recording
 * writes the frames already due and launches a thread that keeps calling catch_up; status and stop
 * call it too, so what they report is up to date. An open file is what marks a recording as
 * running, and mutex_ guards the state shared by the callers and the writer thread. There is a
 * single recorder, so a second start is refused until the first recording is stopped.
 */
#include "sim/recorder.hpp"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/clock.hpp"
#include "sim/test_card.hpp"

namespace selvane::sim {
namespace {

// How often the writer looks at the clock, and how many frames it buffers
// before a write.
constexpr std::chrono::milliseconds writer_period{100};
constexpr std::uint64_t frames_per_write = 250;

// The clock's time as the test card shows it, on the screen as recorded.
std::string card_time(std::int64_t instant) { return video::clock_time_text(clock_filetime(instant)); }

class Recorder {
 public:
  // Destroying a std::thread that is still joinable terminates the program, so a running recording
  // is stopped and its thread joined first.
  ~Recorder() { (void)stop(); }

  bool start(const std::filesystem::path& path, ts::Program program) {
    const std::lock_guard lock(mutex_);
    if (file_.is_open()) return false;
    std::error_code error;
    // An existing file is refused, not overwritten, and so is a path that cannot be checked. This
    // also means the removal below only touches a file created here.
    if (std::filesystem::exists(path, error) || error) return false;
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
      file_.close();
      return false;
    }
    path_ = path;
    started_ = clock_now();
    multiplexer_ = std::make_unique<ts::Multiplexer>(std::move(program), started_, ts::Sources{&card_time});
    bytes_ = 0;
    failed_ = false;
    stopping_ = false;
    catch_up();  // the tables stand at the very start of the file
    try {
      // The new thread waits for mutex_, which is held until start returns.
      writer_ = std::thread(&Recorder::run, this);
    } catch (const std::system_error&) {
      file_.close();
      multiplexer_.reset();
      std::filesystem::remove(path, error);
      return false;
    }
    return true;
  }

  std::optional<RecordingStatus> status() {
    const std::lock_guard lock(mutex_);
    if (!file_.is_open()) return std::nullopt;
    catch_up();
    return current();
  }

  std::optional<RecordingStatus> stop() {
    {
      const std::lock_guard lock(mutex_);
      if (!file_.is_open()) return std::nullopt;
      catch_up();
      // Set under the lock, so the writer cannot miss it between testing the flag and going to
      // sleep.
      stopping_ = true;
    }
    wake_.notify_all();
    // The lock is released before joining because the writer needs it to wake up and leave its
    // loop; holding it here would deadlock.
    if (writer_.joinable()) writer_.join();
    const std::lock_guard lock(mutex_);
    const RecordingStatus last = current();
    file_.close();
    multiplexer_.reset();
    return last;
  }

 private:
  RecordingStatus current() const {
    const std::int64_t frames = static_cast<std::int64_t>(multiplexer_->frames_written());
    // The span runs from the first frame to the last: one frame gives 0, 251 frames give 250 *
    // frame_ticks.
    return RecordingStatus{path_, started_, frames > 0 ? (frames - 1) * ts::frame_ticks : 0, bytes_, failed_};
  }

  // Writes the frames that the clock has come to. Called with the lock held.
  void catch_up() {
    if (failed_) return;
    const std::int64_t now = clock_now();
    // The first frame is due at the start itself, hence the + 1: after 2.5 frame lengths 3 frames
    // are due. A clock set back before the start still asks for one.
    const std::uint64_t due = now < started_ ? 1 : static_cast<std::uint64_t>((now - started_) / ts::frame_ticks) + 1;
    std::vector<std::uint8_t> buffer;
    // Batches bound the buffer: 600 missing frames go out as 250, 250 and 100.
    while (multiplexer_->frames_written() < due && !failed_) {
      buffer.clear();
      for (std::uint64_t n = 0; n < frames_per_write && multiplexer_->frames_written() < due; ++n)
        multiplexer_->write_frame(buffer);
      file_.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
      file_.flush();
      if (!file_) {
        failed_ = true;
      } else {
        bytes_ += buffer.size();
      }
    }
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && !failed_) {
      // The wait releases the lock, so status and stop can get in between rounds.
      wake_.wait_for(lock, writer_period, [this] { return stopping_; });
      if (!stopping_) catch_up();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread writer_;
  std::ofstream file_;
  std::filesystem::path path_;
  std::unique_ptr<ts::Multiplexer> multiplexer_;
  std::int64_t started_ = 0;
  std::uint64_t bytes_ = 0;
  bool failed_ = false;
  bool stopping_ = false;
};

Recorder& recorder() {
  static Recorder instance;
  return instance;
}

}  // namespace

bool recorder_start(const std::filesystem::path& path, ts::Program program) {
  return recorder().start(path, std::move(program));
}

std::optional<RecordingStatus> recorder_status() { return recorder().status(); }

std::optional<RecordingStatus> recorder_stop() { return recorder().stop(); }

}  // namespace selvane::sim
