// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "selvane/app/shutdown_steps.hpp"
#if !defined(_WIN32)
#include "selvane/platform/posix/power_off.hpp"
#endif

namespace {

// Each skipped test as a line "Suite.Name: reason" appended to the file that
// SELVANE_SKIP_LOG names, so a run of many processes (ctest's, one a test)
// can list what it skipped and why.
class SkipLog : public testing::EmptyTestEventListener {
 public:
  explicit SkipLog(std::string path) : path_(std::move(path)) {}

  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    if (!result.Skipped()) return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i)
      if (result.GetTestPartResult(i).skipped()) reason = result.GetTestPartResult(i).message();
    for (char& c : reason)
      if (c == '\n' || c == '\r') c = ' ';
    const std::string line = std::string(test.test_suite_name()) + "." + test.name() + ": " + reason + "\n";
    // One write of the whole line in append mode: lines of processes that
    // end at once do not interleave.
    if (FILE* out = std::fopen(path_.c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), out);
      std::fclose(out);
    }
  }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  // No test may power the machine off, whatever it calls by mistake: the
  // power-off step refuses unless a test puts its own fake in place.
  selvane::detail::current_shutdown_steps().exit_windows = [](UINT, DWORD) { return FALSE; };
#if !defined(_WIN32)
  selvane::platform::posix::set_power_off_backend([] { return false; });
#endif
  testing::InitGoogleTest(&argc, argv);
  if (const char* log = std::getenv("SELVANE_SKIP_LOG"); log != nullptr && *log != '\0')
    testing::UnitTest::GetInstance()->listeners().Append(new SkipLog(log));
  return RUN_ALL_TESTS();
}
