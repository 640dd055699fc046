// SPDX-License-Identifier: MIT
#pragma once

// Makes the lower-case table of the posix layer's LCMapStringEx from
// Unicode's UnicodeData.txt.
//
// A character folds to its simple lower case (field 13) when that folds back
// up to it (field 12), as Windows's file-system casing has it: U+0130, the
// title-case digraphs and the Kelvin, Ohm and Angstrom signs stay as they
// are. Runs of characters that move by one distance, each or every other
// one, become one entry.

#include <istream>
#include <string>

namespace selvane::lower_case_table {

// The table's C++ source, or empty with `error` set when the data is
// malformed or folds a character into another number of UTF-16 units.
[[nodiscard]] std::string generate(std::istream& unicode_data, std::string& error);

}  // namespace selvane::lower_case_table
