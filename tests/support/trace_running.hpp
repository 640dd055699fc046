// SPDX-License-Identifier: MIT
#pragma once

// Tests of what the library reads of the engine's memory run twice: as the
// engine calls the library, and with a trace recording the same calls,
// which reads the engine's records too and must keep to the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "selvane/trace/trace.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane::testing {

enum class tracing { off, on };

// A trace into a folder of its own while it lives, when `mode` is on.
class TraceRunning {
 public:
  explicit TraceRunning(tracing mode) : on_(mode == tracing::on) {
    if (on_) {
      EXPECT_TRUE(engine::trace::start((dir_.path() / "reads.trace").u16string(), "test"));
    }
  }
  ~TraceRunning() {
    if (on_) {
      EXPECT_TRUE(engine::trace::stop());
    }
  }
  TraceRunning(const TraceRunning&) = delete;
  TraceRunning& operator=(const TraceRunning&) = delete;

 private:
  TempDir dir_;
  bool on_;
};

inline std::string tracing_name(const ::testing::TestParamInfo<tracing>& info) {
  return info.param == tracing::on ? "Traced" : "Untraced";
}

}  // namespace selvane::testing
