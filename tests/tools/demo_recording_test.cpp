// SPDX-License-Identifier: MIT
// The demo's recording step, run in-process against the simulated engine
// on a disk that fails: the step fails and says why.

#include <gtest/gtest.h>

#include <string>

#include "selvane/platform/win32api.hpp"
#include "tests/sim/sim_engine.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/selvane/demo_output.hpp"
#include "tools/selvane/demo_recording.hpp"

#if !defined(_WIN32)
#include "selvane/platform/posix/test_hooks.hpp"
#endif

namespace selvane::testing {
namespace {

#if !defined(_WIN32)

// Runs the demo's recording step while a hook makes chosen file operations fail, and checks the
// reason it reports. The hook and the silent flag are shared beyond one test, so TearDown resets
// both, even after an ASSERT has left the test early.
class DemoRecording : public SimDrivenTest {
 protected:
  void SetUp() override {
    SimDrivenTest::SetUp();
    tool::demo_output::silent = true;
  }
  void TearDown() override {
    platform::posix::set_file_fault_hook(nullptr);
    tool::demo_output::silent = false;
    SimDrivenTest::TearDown();
  }
};

TEST_F(DemoRecording, AFailedRecordingSaysWhy) {
  using platform::posix::FileOperation;
  // A failed write ends the recording while it runs, a failed flush shows up when it is stopped,
  // and the two are worded differently.
  const struct {
    FileOperation operation;
    DWORD error;
    std::string failure;
  } cases[] = {
      {FileOperation::Write, ERROR_DISK_FULL, "the recording ended early: the disk is full"},
      {FileOperation::Flush, ERROR_WRITE_FAULT, "stopping the recording: write error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    const TempDir dir;
    ASSERT_TRUE(SelvaneEngine::Engine::SetChannel(channel(u"Rhein TV HD"), nullptr));
    // Returning 0 lets an operation through, so files other than the .ts recording are not
    // touched.
    platform::posix::set_file_fault_hook([&](FileOperation operation, const std::u16string& path) -> DWORD {
      return operation == c.operation && path.ends_with(u".ts") ? c.error : 0;
    });
    tool::demo_output out(false);
    const tool::recording_result result = tool::record_a_few_seconds(out, dir.path(), dir.path(), 1);
    // The hook refers to c and has to be gone before the loop moves on.
    platform::posix::set_file_fault_hook(nullptr);
    EXPECT_EQ(result.failure, c.failure);
  }
}

#endif

}  // namespace
}  // namespace selvane::testing
