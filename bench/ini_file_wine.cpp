// SPDX-License-Identifier: MIT
// The INI read of the benchmarks on the win32 build, for Wine's
// private-profile functions: the same CIniFile::ReadString call on the same
// file as the posix benchmark.
//
//   selvane_bench_ini_win32.exe FILE SECTION KEY
//
// Prints "median_ns N": the median time of one call over 15 samples.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "selvane/storage/ini_file.hpp"

namespace {

std::u16string widen(const char* ascii) {
  std::u16string text;
  for (const char* p = ascii; *p != 0; ++p) text.push_back(static_cast<unsigned char>(*p));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const IniFiles::CIniFile ini(widen(argv[1]));
  const std::u16string section = widen(argv[2]);
  const std::u16string key = widen(argv[3]);
  using clock = std::chrono::steady_clock;

  // Calls per sample: enough for about 20 ms.
  std::size_t calls = 1;
  for (;;) {
    const auto start = clock::now();
    for (std::size_t i = 0; i < calls; ++i)
      if (ini.ReadString(section, key, u"").empty()) return 1;
    if (clock::now() - start > std::chrono::milliseconds(20) || calls >= (1u << 20)) break;
    calls *= 2;
  }
  std::vector<double> samples;
  for (int sample = 0; sample < 15; ++sample) {
    const auto start = clock::now();
    for (std::size_t i = 0; i < calls; ++i) (void)ini.ReadString(section, key, u"");
    const std::chrono::duration<double, std::nano> elapsed = clock::now() - start;
    samples.push_back(elapsed.count() / static_cast<double>(calls));
  }
  std::nth_element(samples.begin(), samples.begin() + 7, samples.end());
  std::printf("median_ns %.1f\n", samples[7]);
  return 0;
}
