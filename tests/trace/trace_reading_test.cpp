// SPDX-License-Identifier: MIT
// Reading a trace file within the memory its size allows: a small file
// whose frames stand for runs of zeros far beyond it is a clear error.

#include <gtest/gtest.h>

#include <string>

#include "selvane/trace/trace_format.hpp"
#include "tests/support/swollen_trace.hpp"
#include "tests/support/trace_memory.hpp"

namespace selvane::testing {
namespace {

using namespace engine::trace;

// Each frame of a 128 KB file stands for over 100 KB of zeros, which one
// frame may: together they would take over 2,000 times the file. The reader
// stops where the frames read take more than a small multiple of the file,
// and says so.
TEST(TraceReading, AFileWhoseFramesExpandPastASmallMultipleOfItIsAClearErrorWithinThatMemory) {
  const std::string bytes = swollen_trace(128 << 10);
  const Contents contents = read(bytes);
  EXPECT_TRUE(contents.header_read);
  EXPECT_TRUE(contents.too_large);
  EXPECT_NE(contents.error.find("(too large)"), std::string::npos) << contents.error;
  EXPECT_NE(contents.error.find("expand past"), std::string::npos) << contents.error;
  EXPECT_GT(contents.frames.size(), 0u) << "the frames before the limit are read";
  EXPECT_LE(memory_of(contents), 100 * bytes.size());

  // The same frames in a file of its own each are read whole.
  const std::string one = swollen_trace(100);
  const Contents alone = read(one);
  EXPECT_TRUE(alone.error.empty()) << alone.error;
  ASSERT_EQ(alone.frames.size(), 1u);
  EXPECT_EQ(alone.frames[0].payload.before.size(), std::size_t{50 * 1024 + (64 << 10)});
}

}  // namespace
}  // namespace selvane::testing
