// SPDX-License-Identifier: MIT
// A second (and third) process for the storage tests: saves what the tests
// save, in loops, so that savers, readers and kills meet on one file.
//
//   selvane_saver_helper save KIND DIR COUNT   COUNT saves of KIND into the
//                                              folder DIR, the small and the
//                                              large form in turn; exits 0
//                                              when every save reported
//                                              success
//   selvane_saver_helper ini FILE PREFIX COUNT writes the keys PREFIX1 to
//                                              PREFIXCOUNT into section S of
//                                              FILE, each with its own name as
//                                              the value; exits 0 when every
//                                              write reported success
//
// KIND is dat (Channels.dat), tree (DIR/t.tree) or index (Channels.ini).

#include <cstdlib>
#include <string>

#include "selvane/core/utf.hpp"
#include "selvane/storage/ini_file.hpp"
#include "tests/storage/save_forms.hpp"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string command = argv[1];
  const long count = std::strtol(argv[4], nullptr, 10);
  bool all = true;
  if (command == "save") {
    const auto kind = selvane::testing::save_kind_named(argv[2]);
    if (!kind) return 2;
    // A folder, to which the separator is added here: a trailing backslash
    // would escape the closing quote of a Windows command line.
    const std::u16string prefix = selvane::utf8_to_utf16(argv[3]) + u"/";
    for (long i = 0; i < count; ++i) all = selvane::testing::save_form(*kind, prefix, i % 2 == 0) && all;
  } else if (command == "ini") {
    const IniFiles::CIniFile ini(selvane::utf8_to_utf16(argv[2]));
    const std::string prefix = argv[3];
    for (long i = 1; i <= count; ++i) {
      std::string name = prefix;
      name += std::to_string(i);
      const std::u16string key = selvane::utf8_to_utf16(name);
      all = ini.WriteString(u"S", key, key) && all;
    }
  } else {
    return 2;
  }
  return all ? 0 : 1;
}
