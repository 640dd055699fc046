// SPDX-License-Identifier: MIT
// Savers of one file in several processes and threads, readers beside them
// and savers killed at random: what stands on disk is always one whole file
// of one saver, and every save or INI write that reports success is there.
// The processes are selvane_saver_helper, so this runs on both targets.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "selvane/core/utf.hpp"
#include "selvane/storage/ini_file.hpp"
#include "tests/storage/save_forms.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane::testing {
namespace {

using namespace std::chrono_literals;

std::filesystem::path helper() { return program_beside_tests("selvane_saver_helper"); }

const struct {
  const char* name;
  save_kind kind;
} kinds[] = {{"dat", save_kind::dat}, {"tree", save_kind::tree}, {"index", save_kind::index}};

TEST(ConcurrentSaves, SaversReadersAndKillsLeaveOneWholeFile) {
  std::mt19937 random(20261224);
  for (const auto& k : kinds) {
    for (int round = 0; round < 3; ++round) {
      TempDir dir;
      ASSERT_TRUE(save_form(k.kind, dir.prefix(), false)) << k.name;
      const std::string folder = utf16_to_utf8(dir.path().u16string());
      ChildProcess survivor(helper(), {"save", k.name, folder, "30"});
      ChildProcess victim(helper(), {"save", k.name, folder, "1000"});
      ASSERT_TRUE(survivor.started() && victim.started());
      const auto kill_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(random() % 400);
      bool killed = false;
      std::optional<int> survivor_exit;
      int reads = 0;
      while (!survivor_exit) {
        ASSERT_TRUE(loaded_form(k.kind, dir.prefix())) << k.name << ": read " << reads << " is not whole";
        ++reads;
        if (!killed && std::chrono::steady_clock::now() >= kill_at) {
          victim.kill();
          killed = true;
        }
        std::this_thread::sleep_for(1ms);
        survivor_exit = survivor.wait_for_exit(0ms);
      }
      EXPECT_EQ(*survivor_exit, 0) << k.name << ": a save of the survivor reported failure";
      victim.kill();
      EXPECT_TRUE(loaded_form(k.kind, dir.prefix())) << k.name;
      // What the killed saver left behind never stands in a later save's way.
      EXPECT_TRUE(save_form(k.kind, dir.prefix(), true)) << k.name;
      EXPECT_EQ(loaded_form(k.kind, dir.prefix()), std::optional<bool>(true)) << k.name;
    }
  }
}

// The key `number` of a writer: its prefix and the number. Appended, since
// GCC 12 misreads "prefix + number" (PR 105651).
std::u16string key_of(const std::string& prefix, int number) {
  std::string key = prefix;
  key += std::to_string(number);
  return utf8_to_utf16(key);
}

// Every key a write reported as written is in the file.
void expect_all_keys(const std::u16string& file, const std::vector<std::string>& prefixes, int count) {
  const IniFiles::CIniFile ini(file);
  for (const auto& prefix : prefixes) {
    int missing = 0;
    for (int i = 1; i <= count; ++i) {
      const std::u16string key = key_of(prefix, i);
      if (ini.ReadString(u"S", key, u"") != key) ++missing;
    }
    EXPECT_EQ(missing, 0) << prefix;
  }
}

TEST(ConcurrentSaves, IniWritesOfThreadsAndProcessesAreAllKept) {
  constexpr int count = 300;
  TempDir dir;
  {
    const std::u16string file = dir.file("threads.ini");
    bool all[2] = {true, true};
    std::thread writers[2];
    for (int t = 0; t < 2; ++t) {
      writers[t] = std::thread([&, t] {
        const IniFiles::CIniFile ini(file);
        for (int i = 1; i <= count; ++i) {
          const std::u16string key = key_of(t == 0 ? "a" : "b", i);
          all[t] = ini.WriteString(u"S", key, key) && all[t];
        }
      });
    }
    for (auto& w : writers) w.join();
    EXPECT_TRUE(all[0] && all[1]);
    expect_all_keys(file, {"a", "b"}, count);
  }
  {
    const std::u16string file = dir.file("processes.ini");
    const std::string name = utf16_to_utf8(file);
    ChildProcess first(helper(), {"ini", name, "c", std::to_string(count)});
    ChildProcess second(helper(), {"ini", name, "d", std::to_string(count)});
    EXPECT_EQ(first.wait_for_exit(120s), std::optional<int>(0));
    EXPECT_EQ(second.wait_for_exit(120s), std::optional<int>(0));
    expect_all_keys(file, {"c", "d"}, count);
  }
}

}  // namespace
}  // namespace selvane::testing
