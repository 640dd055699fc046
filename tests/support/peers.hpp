// SPDX-License-Identifier: MIT
#pragma once

// Programs and files of this system that tests use as peers: ffprobe and
// ffmpeg, dvb-format-convert, tv_validate_file, strace, Debian's
// dtv-scan-tables and unicode-data. Where one is missing, its test skips; a
// run that installs them all (./dev test) sets SELVANE_REQUIRE_PEERS=1, and
// there a missing peer fails the test, so such a run cannot pass by skipping
// what it was meant to compare against.
//
// A skip that belongs to a target (a Linux program under Wine) is not a
// missing peer: it stays a GTEST_SKIP on that target alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace selvane::testing {

// Whether this run requires every peer: SELVANE_REQUIRE_PEERS set to
// anything but "" or "0".
inline bool peers_required() {
  const char* value = std::getenv("SELVANE_REQUIRE_PEERS");
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace selvane::testing

// In a test, its SetUp or a void helper it calls: when `present` is false the
// test stops there, failed where the run requires its peers and skipped
// otherwise. `what` names the peer and where it comes from; it may stream
// several parts ("x (" << path << ")").
#define SELVANE_NEEDS_PEER(present, what)                                                               \
  do {                                                                                                  \
    if (present) break;                                                                                 \
    if (::selvane::testing::peers_required())                                                           \
      GTEST_FAIL() << what << " is missing, and this run requires every peer (SELVANE_REQUIRE_PEERS)"; \
    GTEST_SKIP() << what << " is missing";                                                              \
  } while (false)
