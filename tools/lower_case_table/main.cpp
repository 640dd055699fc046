// SPDX-License-Identifier: MIT
// Writes the posix layer's lower-case table:
//
//   selvane_lower_case_table UNICODE_DATA TABLE
//
// reads UNICODE_DATA (Debian's unicode-data package installs it as
// /usr/share/unicode/UnicodeData.txt) and replaces TABLE, which is
// selvane/platform/posix/lower_case_table.hpp. Exit 0 when written, 1 for
// unreadable or malformed data or a failed write, 2 for wrong usage.

#include <cstdio>
#include <fstream>
#include <string>

#include "generator.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/platform/file_replace.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: selvane_lower_case_table UNICODE_DATA TABLE\n");
    return 2;
  }
  std::ifstream data(argv[1], std::ios::binary);
  if (!data) {
    std::fprintf(stderr, "selvane_lower_case_table: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string error;
  const std::string table = selvane::lower_case_table::generate(data, error);
  if (table.empty()) {
    std::fprintf(stderr, "selvane_lower_case_table: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!selvane::platform::replace_file(selvane::utf8_to_utf16(argv[2]), table)) {
    std::fprintf(stderr, "selvane_lower_case_table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
