// SPDX-License-Identifier: MIT
// The tool's readers of downloaded files hold no more than a small multiple
// of the file they read, beside the channels they read, whatever it holds:
// a counting operator new, linked into this program alone, measures the
// most they hold at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_table.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/core/utf.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tools/allocation_count.hpp"
#include "tool_support.hpp"

namespace selvane::testing {
namespace {

std::string repeated(const std::string& head, const std::string& item, const std::string& separator,
                     std::size_t count, const std::string& tail) {
  std::string out = head;
  out.reserve(head.size() + count * (item.size() + separator.size()) + tail.size());
  for (std::size_t i = 0; i < count; ++i) out.append(i == 0 ? "" : separator).append(item);
  return out.append(tail);
}

struct read_result {
  std::size_t peak = 0;
  std::size_t channels = 0;
  std::string refused;  // the reader's message when it refused the file
};

read_result read_measured(const char* format, const std::string& bytes) {
  TempDir dir;
  dir.write("input", bytes);
  const std::string file = utf16_to_utf8(dir.file("input"));
  const tool::channel_format* reader = tool::format_named(format);
  read_result result;
  const heap_peak peak;
  try {
    tool::conversion how;
    result.channels = reader->read(file, how).size();
  } catch (const tool::tool_error& error) {
    result.refused = error.what();
  }
  result.peak = peak.bytes();
  return result;
}

struct memory_case {
  const char* name;
  const char* format;
  std::string input;
  std::size_t channels;  // read, or 0 with `refused` the start of the message
  const char* refused;
};

TEST(ReaderMemory, EveryReaderHoldsASmallMultipleOfItsFile) {
  constexpr std::size_t many = 1'000'000;
  const memory_case cases[] = {
      {"numbers in a member the reader does not know", "json",
       repeated("[{\"x\":[", "1", ",", many, "],\"name\":\"A\"}]"), 1, ""},
      {"numbers where a name goes", "json", repeated("[{\"name\":[", "1", ",", many, "]}]"), 0,
       "channel 0: \"name\" must be a string"},
      {"objects in an array in a member the reader does not know", "json",
       repeated("[{\"x\":[", "{}", ",", 200'000, "]}]"), 1, ""},
      {"objects in arrays in a member the reader does not know", "json",
       repeated("[{\"x\":[{\"y\":[", "{}", ",", 200'000, "]}]}]"), 1, ""},
      {"streams past what a channel holds", "json", repeated("[{\"streams\":[", "{\"pid\":[1,2]}", ",", 100'000, "]}]"),
       0, "channel 0: a channel holds at most 40 streams"},
      {"channels of no members", "json", repeated("[", "{}", ",", 200'000, "]"), 200'000, ""},
      {"bare addresses", "m3u", repeated("", "udp://@239.1.2.3:1234\n", "", 100'000, ""), 100'000, ""},
      {"lines that are no entries", "m3u", repeated("", "x\n", "", many, ""), 0, ""},
      {"bare directives before one address", "m3u", repeated("", "#EXT\n", "", 300'000, "udp://@239.1.2.3:1234\n"), 1,
       ""},
      {"groups before one address", "m3u", repeated("", "#EXTGRP:\n", "", 300'000, "udp://@239.1.2.3:1234\n"), 1, ""},
      {"attributes of one entry", "m3u", repeated("#EXTINF:-1", " a=", "", 300'000, ",x\nudp://@239.1.2.3:1234\n"), 1,
       ""},
      {"attributes of the playlist", "m3u", repeated("#EXTM3U", " a=", "", 300'000, "\n"), 0, ""},
      {"directives of every kind", "m3u",
       repeated("", "#EXTGRP:g\n#EXTVLCOPT:o\n#EXT-X:1\n", "", 100'000, "udp://@239.1.2.3:1234\n"), 1, ""},
      {"short lines", "vdr", repeated("", "A:1:H:S:1:0:0:0:0:1\n", "", 100'000, ""), 100'000, ""},
      {"a line of a million separators", "vdr", repeated("A", ":", "", 1'000'000, "\n"), 0, ""},
      {"a million audio PIDs", "vdr", repeated("A:11494:HS0:S19.2E:22000:1:", "1", ",", 1'000'000, ":0:0:1:0:0:0\n"),
       1, ""},
      {"a million CA ids", "vdr", repeated("A:11494:HS0:S19.2E:22000:1:2:0:", "0", ",", 1'000'000, ":1:0:0:0\n"), 1,
       ""},
      {"a line of a million separators", "zap", repeated("A", ":", "", 1'000'000, "\n"), 0, ""},
      {"a million audio PIDs", "dvbv5", repeated("[A]\nDELIVERY_SYSTEM=DVBS\nAUDIO_PID=", "1", " ", 1'000'000, "\n"), 1,
       ""},
      {"lines skipped", "vdr", repeated("", "A:1:H:X:1:0:0:0:0:1\n", "", 100'000, ""), 0, ""},
      {"short lines", "zap", repeated("", "A:11494:h:0:22000:1:2:3\n", "", 100'000, ""), 100'000, ""},
      {"entries of a service id", "dvbv5",
       repeated("", "[A]\nSERVICE_ID=1\nFREQUENCY=11494000\nDELIVERY_SYSTEM=DVBS\n", "", 50'000, ""),
       50'000, ""},
      {"keys the reader does not know", "dvbv5",
       repeated("[A]\nDELIVERY_SYSTEM=DVBS\nFREQUENCY=1\n", "X=1\n", "", 200'000, ""), 1, ""},
  };
  for (const memory_case& c : cases) {
    const read_result r = read_measured(c.format, c.input);
    EXPECT_EQ(r.channels, c.channels) << c.name;
    EXPECT_EQ(r.refused.substr(0, std::string(c.refused).size()), c.refused) << c.name << ": " << r.refused;
    // Each channel read is a record of its own, which costs less than its
    // 884 bytes in the database; the rest is the file and what reading it
    // holds.
    // The file itself is held while it is read: a count below it counts nothing.
    EXPECT_GE(r.peak, c.input.size()) << c.name;
    const std::size_t records = r.channels * sizeof(ChListFormat::TChannelInfoStruct);
    const std::size_t beyond = r.peak > records ? r.peak - records : 0;
    EXPECT_LE(beyond, 8 * c.input.size()) << c.name << ": " << r.peak << " bytes held for " << c.input.size()
                                          << " bytes and " << r.channels << " channels";
  }
}

}  // namespace
}  // namespace selvane::testing
