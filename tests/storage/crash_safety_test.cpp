// SPDX-License-Identifier: MIT
// A save that is killed, or whose writes start failing, at any point leaves
// the old files whole; a save racing a load in another process never shows
// the load half a file. The faults come from the posix file layer's hook, so
// these tests run on posix.

#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "selvane/core/utf.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/posix/test_hooks.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/storage/list.hpp"
#include "tests/support/temp_dir.hpp"

namespace ChFormat {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool thread_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool thread_sanitizer = true;
#else
constexpr bool thread_sanitizer = false;
#endif
#else
constexpr bool thread_sanitizer = false;
#endif

using selvane::platform::posix::FileOperation;
using selvane::platform::posix::set_file_fault_hook;
using selvane::testing::TempDir;

ChannelList channels(std::size_t count, const char16_t* caption) {
  ChannelList list;
  for (std::size_t i = 0; i < count; ++i) {
    auto ch = std::make_shared<SelvaneEngine::CChannel>();
    ch->m_Caption = caption;
    ch->m_ID.m_SID = static_cast<std::uint16_t>(i);
    list.push_back(ch);
  }
  return list;
}

// Twenty folders: a save of many writes, each a point to fail at.
CTreeParams tree(const char16_t* caption, std::size_t ids) {
  CTreeParams params;
  params.m_Tree->m_Caption = caption;
  params.m_Nodes = std::make_shared<CTreeParams::NodeArray>(20);
  for (auto& node : *params.m_Nodes) node.m_IDs = std::make_shared<CTreeNode::IdArray>(ids);
  return params;
}

struct Scenario {
  const char* name;
  const char* file;
  std::function<bool(const TempDir&, bool)> save;  // false: the old content, true: the new
};

const Scenario scenarios[] = {
    {"Channels.dat", "Channels.dat",
     [](const TempDir& d, bool next) {
       return List::SaveChannelList(d.prefix(), next ? channels(5, u"new") : channels(3, u"old"));
     }},
    {"tree file", "t.tree",
     [](const TempDir& d, bool next) {
       return List::SaveTree(d.file("t.tree"), next ? tree(u"new", 50) : tree(u"old", 3));
     }},
    {"Channels.ini", "Channels.ini",
     [](const TempDir& d, bool next) {
       return List::SaveTreeList(d.prefix(), next ? std::vector<std::u16string>{u"n1", u"n2", u"n3"}
                                                  : std::vector<std::u16string>{u"o1", u"o2"});
     }},
};

// The number of writes, flushes and moves one save makes.
int count_operations(const Scenario& s) {
  TempDir scratch;
  EXPECT_TRUE(s.save(scratch, false));
  int operations = 0;
  set_file_fault_hook([&](FileOperation operation, const std::u16string&) -> DWORD {
    if (operation != FileOperation::Delete && operation != FileOperation::FlushFolder) ++operations;
    return 0;
  });
  EXPECT_TRUE(s.save(scratch, true));
  set_file_fault_hook(nullptr);
  return operations;
}

constexpr int killed = 7;

template <class Names>
Names without_temporaries(Names names) {
  std::erase_if(names, [](const auto& name) {
    return selvane::platform::is_temporary_name(selvane::utf8_to_utf16(name));
  });
  return names;
}

// Runs the new save in a child whose `point`-th operation kills it, or from
// which on every write, flush and move fails; answers the child's exit code.
int save_in_child(const Scenario& s, const TempDir& dir, int point, bool kill) {
  const pid_t child = fork();
  if (child == 0) {
    int seen = 0;
    set_file_fault_hook([&](FileOperation operation, const std::u16string&) -> DWORD {
      // The folder's flush comes after the move: the new file stands then.
      if (operation == FileOperation::Delete || operation == FileOperation::FlushFolder) return 0;
      if (seen++ < point) return 0;
      if (kill) _exit(killed);
      return ERROR_DISK_FULL;
    });
    _exit(s.save(dir, true) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CrashSafety, AnInterruptedSaveLeavesTheOldFileWhole) {
  int points = 0;
  for (const Scenario& s : scenarios) {
    const int operations = count_operations(s);
    ASSERT_GT(operations, 2) << s.name;
    points += operations;
    for (const bool kill : {true, false}) {
      for (int point = 0; point < operations; ++point) {
        TempDir dir;
        ASSERT_TRUE(s.save(dir, false));
        const std::string before = dir.read(s.file);
        const auto files_before = dir.files();
        EXPECT_EQ(save_in_child(s, dir, point, kill), kill ? killed : 1) << s.name << " at " << point;
        EXPECT_EQ(dir.read(s.file), before) << s.name << " at " << point << (kill ? " killed" : " failing");
        if (!kill) {
          EXPECT_EQ(dir.files(), files_before) << s.name << " at " << point;
        }
        // Whatever a crash left behind is a temporary file of its own name,
        // which the next save does not need, and removes.
        EXPECT_EQ(without_temporaries(dir.files()), files_before) << s.name << " at " << point;
        EXPECT_TRUE(s.save(dir, true)) << s.name << " at " << point;
        EXPECT_EQ(dir.files(), files_before) << s.name << " at " << point;
      }
    }
    // Past the last operation the save completes.
    TempDir dir;
    ASSERT_TRUE(s.save(dir, false));
    EXPECT_EQ(save_in_child(s, dir, operations, true), 0) << s.name;
  }
  // Every write, flush and move of the three saves is a point of failure.
  EXPECT_GE(points, 50);
}

// Until its folder is flushed the new name may not survive a power cut: a
// save whose folder cannot be flushed has not succeeded, and says why.
TEST(CrashSafety, ASaveWhoseFolderCannotBeFlushedFails) {
  for (const Scenario& s : scenarios) {
    TempDir dir;
    ASSERT_TRUE(s.save(dir, false)) << s.name;
    std::u16string flushed;
    set_file_fault_hook([&](FileOperation operation, const std::u16string& path) -> DWORD {
      if (operation != FileOperation::FlushFolder) return 0;
      flushed = path;
      return ERROR_WRITE_FAULT;
    });
    SetLastError(ERROR_SUCCESS);
    const bool saved = s.save(dir, true);
    const DWORD error = GetLastError();
    set_file_fault_hook(nullptr);
    EXPECT_FALSE(saved) << s.name;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_WRITE_FAULT)) << s.name;
    EXPECT_EQ(selvane::utf16_to_utf8(flushed), dir.path().string()) << s.name;
    EXPECT_EQ(dir.files(), std::vector<std::string>{s.file}) << s.name;
    EXPECT_TRUE(s.save(dir, true)) << s.name;
  }
}

// A save killed while it wrote leaves its temporary file; the next save
// removes it, and leaves alone the temporary file of a save that is still
// writing in another process.
TEST(CrashSafety, ASaveRemovesWhatKilledSavesLeftAndKeepsALiveSavesFile) {
  for (const Scenario& s : scenarios) {
    TempDir dir;
    ASSERT_TRUE(s.save(dir, false)) << s.name;
    const auto files_before = dir.files();
    // Each killed save has removed what the one before it left.
    for (int killed_save = 0; killed_save < 3; ++killed_save) {
      ASSERT_EQ(save_in_child(s, dir, 0, true), killed) << s.name;
      ASSERT_EQ(dir.files().size(), files_before.size() + 1) << s.name;
    }

    int writing[2];
    int go_on[2];
    ASSERT_EQ(pipe(writing), 0);
    ASSERT_EQ(pipe(go_on), 0);
    const pid_t live = fork();
    if (live == 0) {
      bool told = false;
      set_file_fault_hook([&](FileOperation operation, const std::u16string&) -> DWORD {
        if (operation == FileOperation::Write && !told) {
          told = true;
          char byte = 0;
          if (write(writing[1], "w", 1) != 1 || read(go_on[0], &byte, 1) != 1) _exit(3);
        }
        return 0;
      });
      _exit(s.save(dir, true) ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(writing[0], &byte, 1), 1) << s.name;
    EXPECT_TRUE(s.save(dir, true)) << s.name;
    // The live save's file alone is left beside the old ones.
    EXPECT_EQ(dir.files().size(), files_before.size() + 1) << s.name;
    EXPECT_EQ(without_temporaries(dir.files()), files_before) << s.name;
    ASSERT_EQ(write(go_on[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.name << ": the live save failed";
    EXPECT_EQ(dir.files(), files_before) << s.name;
    for (const int fd : {writing[0], writing[1], go_on[0], go_on[1]}) close(fd);
  }
}

TEST(CrashSafety, ALoadRacingSavesSeesOnlyWholeFiles) {
  TempDir dir;
  ASSERT_TRUE(List::SaveChannelList(dir.prefix(), channels(3, u"old")));
  ASSERT_TRUE(List::SaveTree(dir.file("t.tree"), tree(u"old", 3)));
  const pid_t child = fork();
  if (child == 0) {
    // 0: every save replaced the file; 2: some gave up waiting for the
    // reader (the file kept whole); 1: a save failed otherwise.
    int outcome = 0;
    const auto note = [&outcome](bool saved) {
      if (saved) return;
      outcome = GetLastError() == ERROR_SHARING_VIOLATION && outcome != 1 ? 2 : 1;
    };
    for (int i = 0; i < 150; ++i) {
      note(List::SaveChannelList(dir.prefix(), i % 2 ? channels(3, u"old") : channels(400, u"new")));
      note(List::SaveTree(dir.file("t.tree"), i % 2 ? tree(u"old", 3) : tree(u"new", 300)));
    }
    _exit(outcome);
  }
  std::set<std::size_t> seen;
  int status = 0;
  int loads = 0;
  while (waitpid(child, &status, WNOHANG) == 0 || loads < 10) {
    const auto list = List::LoadChannelList(dir.prefix());
    ASSERT_TRUE(list) << "load " << loads;
    ASSERT_TRUE(list->size() == 3 || list->size() == 400) << list->size();
    seen.insert(list->size());
    const auto params = List::LoadTree(dir.file("t.tree"));
    ASSERT_TRUE(params) << "tree load " << loads;
    const std::size_t ids = (*params->m_Nodes)[0].m_IDs->size();
    ASSERT_TRUE(ids == 3 || ids == 300) << ids;
    ++loads;
  }
  EXPECT_TRUE(WIFEXITED(status));
  // ThreadSanitizer slows the reader's loop enough that a save can run out
  // of its wait for the reader; it must then have said so and kept the file.
  if (thread_sanitizer && WEXITSTATUS(status) == 2) return;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace ChFormat

#endif
