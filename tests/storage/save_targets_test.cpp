// SPDX-License-Identifier: MIT
// What a save does to the file it replaces and to the names around it:
// read-only files stay as they are, a reader that holds the file makes the
// save wait and then fail alike on both targets, an index named without a
// folder is the current folder's, and (posix) links planted at any name are
// never followed while a linked target is written through its link.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "selvane/core/utf.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/storage/file_io.hpp"
#include "selvane/storage/ini_file.hpp"
#include "selvane/storage/list.hpp"
#include "tests/storage/save_forms.hpp"
#include "tests/support/temp_dir.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace selvane::testing {
namespace {

using platform::wide;

// The channel files, and an INI file written through CIniFile.
enum class target { dat, tree, index, ini };

const struct {
  const char* name;
  target what;
} targets[] = {{"Channels.dat", target::dat}, {"t.tree", target::tree}, {"Channels.ini", target::index},
               {"settings.ini", target::ini}};

bool save(target what, const TempDir& dir, bool large) {
  switch (what) {
    case target::dat: return save_form(save_kind::dat, dir.prefix(), large);
    case target::tree: return save_form(save_kind::tree, dir.prefix(), large);
    case target::index: return save_form(save_kind::index, dir.prefix(), large);
    case target::ini:
      return IniFiles::CIniFile(dir.file("settings.ini")).WriteString(u"S", u"k", large ? u"large" : u"small");
  }
  return false;
}

TEST(SaveTargets, AReadOnlyFileStaysAsItWas) {
  for (const auto& t : targets) {
    TempDir dir;
    ASSERT_TRUE(save(t.what, dir, false)) << t.name;
    const std::string before = dir.read(t.name);
    const std::u16string file = dir.file(t.name);
    ASSERT_TRUE(SetFileAttributesW(wide(file), FILE_ATTRIBUTE_READONLY)) << t.name;

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(save(t.what, dir, true)) << t.name;
    if (t.what != target::ini) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << t.name;
    }
    EXPECT_EQ(dir.read(t.name), before) << t.name;
    EXPECT_EQ(dir.files(), std::vector<std::string>{t.name}) << t.name;
    EXPECT_NE(GetFileAttributesW(wide(file)) & FILE_ATTRIBUTE_READONLY, 0u) << t.name;
#if !defined(_WIN32)
    // The posix layer neither deletes nor replaces a read-only file, as
    // Windows does not, whatever the user (Wine replaces it).
    EXPECT_FALSE(DeleteFileW(wide(file))) << t.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << t.name;
    dir.write("other", "x");
    EXPECT_FALSE(MoveFileExW(wide(dir.file("other")), wide(file), MOVEFILE_REPLACE_EXISTING)) << t.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << t.name;
    EXPECT_EQ(dir.read(t.name), before) << t.name;
    DeleteFileW(wide(dir.file("other")));
#endif

    ASSERT_TRUE(SetFileAttributesW(wide(file), FILE_ATTRIBUTE_NORMAL)) << t.name;
    EXPECT_TRUE(save(t.what, dir, true)) << t.name;
  }
}

TEST(SaveTargets, AReaderHoldingTheFileMakesTheSaveWaitThenFail) {
  TempDir dir;
  ASSERT_TRUE(save(target::dat, dir, false));
  const std::string before = dir.read("Channels.dat");
  {
    // Opened as the loader opens it: sharing reads, not deletion.
    const detail::file_handle reader(detail::open_for_loading(dir.file("Channels.dat")));
    ASSERT_TRUE(reader.valid());
    EXPECT_FALSE(save(target::dat, dir, true));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(dir.read("Channels.dat"), before);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.dat"});
  EXPECT_TRUE(save(target::dat, dir, true));
}

// A save removes the temporary files of its own target whose writer has
// ended, and no other file: not a live writer's, not another target's, not
// one whose writer it cannot tell.
TEST(SaveTargets, ASaveRemovesTheTemporariesOfEndedWritersOnly) {
  for (const auto& t : targets) {
#if defined(_WIN32)
    // Windows' profile functions write INI files themselves.
    if (t.what == target::ini) continue;
#endif
    TempDir dir;
    ASSERT_TRUE(save(t.what, dir, false)) << t.name;
    // LEAF.PPPPPPPP-SSSSSSSSSSSSSSSS-RRRRRRRRRRRRRRRR.selvane-tmp, with this
    // process's id and start time.
    const std::string own = utf16_to_utf8(platform::temporary_name(dir.file(t.name)));
    const std::string leaf = std::string(t.name) + ".";
    const std::size_t stamp = own.size() - 12 - 43 + 1;
    const std::string process = own.substr(stamp, 8);
    const std::string started = own.substr(stamp + 9, 16);
    const auto name = [&](const std::string& of, const std::string& id, const std::string& start) {
      return of + id + "-" + start + "-0123456789abcdef.selvane-tmp";
    };
    const std::string flipped = std::string(1, started[15] == '0' ? '1' : '0');
    std::vector<std::string> kept = {
        own.substr(own.find_last_of("\\/") + 1),                      // this process writes it
        name("other.dat.", "7ffffff0", started),                     // another target's
        leaf + "0123456789abcdef.selvane-tmp",                        // no writer in its name
    };
    const std::vector<std::string> removed = {
        name(leaf, "7ffffff0", started),                             // no such process
        name(leaf, process, started.substr(0, 15) + flipped),        // an earlier process of this id
    };
    // A file held open, without sharing its deletion, is somebody's still.
    const std::string held = name(leaf, "7ffffff4", started);
    for (const auto& file : kept) dir.write(file, "kept");
    for (const auto& file : removed) dir.write(file, "stale");
    dir.write(held, "held");
    // The form of earlier versions names no writer: only one untouched for
    // more than a day is taken for a killed save's.
    const std::string unstamped_old = leaf + "00000000feedf00d.selvane-tmp";
    dir.write(unstamped_old, "stale");
    std::filesystem::last_write_time(dir.path() / unstamped_old,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(49));
    const detail::file_handle holder(detail::open_for_loading(dir.file(held)));
    ASSERT_TRUE(holder.valid()) << t.name;
    EXPECT_TRUE(save(t.what, dir, true)) << t.name;
    kept.push_back(held);
    std::vector<std::string> expected = kept;
    expected.push_back(t.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.files(), expected) << t.name;
  }
}

// An index named without a folder is the current folder's, on both targets
// (the profile functions of Windows would take the Windows folder).
TEST(SaveTargets, AnIndexWithoutAFolderIsTheCurrentFolders) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const selvane::Text& path : {selvane::Text(), selvane::Text(u"")}) {
    EXPECT_TRUE(ChFormat::List::SaveTreeList(path, {u"TV", u"Radio"}));
    EXPECT_EQ(ChFormat::List::LoadTreeList(path), (std::vector<std::u16string>{u"TV", u"Radio"}));
  }
  std::filesystem::current_path(previous);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Channels.ini"});
  EXPECT_EQ(ChFormat::List::LoadTreeList(dir.prefix()), (std::vector<std::u16string>{u"TV", u"Radio"}));
}

// A name the ANSI code page cannot hold makes the index UTF-16, which the
// profile functions read too; a plain index stays in the ANSI code page.
TEST(SaveTargets, IndexNamesOutsideTheAnsiCodePageAreKept) {
  TempDir dir;
  ASSERT_TRUE(ChFormat::List::SaveTreeList(dir.prefix(), {u"Caf\u00e9"}));
  EXPECT_EQ(dir.read("Channels.ini"), "[ChannelTreeCollection]\r\nCount=1\r\nname1=Caf\xe9\r\n");
  const std::vector<std::u16string> names{u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", u"\u65e5\u672c"};
  ASSERT_TRUE(ChFormat::List::SaveTreeList(dir.prefix(), names));
  EXPECT_EQ(dir.read("Channels.ini").substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ChFormat::List::LoadTreeList(dir.prefix()), names);
}

#if !defined(_WIN32)

TEST(SaveTargets, PlantedLinksAreNeverFollowed) {
  for (const auto& t : targets) {
    TempDir dir;
    TempDir elsewhere;
    elsewhere.write("important.txt", "keep me");
    const std::string victim = elsewhere.path().string() + "/important.txt";
    ASSERT_TRUE(save(t.what, dir, false)) << t.name;
    // The names earlier saves used, and a dangling link beside them.
    for (const char* suffix : {".selvane-save", ".selvane-write", ".tmp"})
      ASSERT_EQ(symlink(victim.c_str(), (dir.path().string() + "/" + t.name + suffix).c_str()), 0);
    EXPECT_TRUE(save(t.what, dir, true)) << t.name;
    EXPECT_EQ(elsewhere.read("important.txt"), "keep me") << t.name;
  }
  // A new file is never made through a link, dangling or not.
  TempDir dir;
  dir.write("target", "old");
  ASSERT_EQ(symlink((dir.path() / "target").c_str(), (dir.path() / "link").c_str()), 0);
  ASSERT_EQ(symlink((dir.path() / "nowhere").c_str(), (dir.path() / "dangling").c_str()), 0);
  for (const char* name : {"link", "dangling"}) {
    const HANDLE file = CreateFileW(wide(dir.file(name)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << name;
  }
  EXPECT_EQ(dir.read("target"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

TEST(SaveTargets, ALinkedTargetIsWrittenThroughItsLinkAndKeepsItsMode) {
  for (const auto& t : targets) {
    TempDir dir;
    TempDir real;
    ASSERT_TRUE(save(t.what, real, false)) << t.name;
    const std::string real_file = real.path().string() + "/" + t.name;
    ASSERT_EQ(chmod(real_file.c_str(), 0640), 0);
    // An administrator's save keeps another user's file that user's.
    const bool may_chown = geteuid() == 0;
    if (may_chown) {
      ASSERT_EQ(chown(real_file.c_str(), 4321, 4322), 0);
    }
    const std::string link = dir.path().string() + "/" + t.name;
    ASSERT_EQ(symlink(real_file.c_str(), link.c_str()), 0);

    EXPECT_TRUE(save(t.what, dir, true)) << t.name;
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << t.name << ": the link was replaced";
    ASSERT_EQ(stat(real_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << t.name;
    if (may_chown) {
      EXPECT_EQ(info.st_uid, 4321u) << t.name;
      EXPECT_EQ(info.st_gid, 4322u) << t.name;
    }
    if (t.what == target::ini) {
      EXPECT_EQ(IniFiles::CIniFile(selvane::utf8_to_utf16(real_file)).ReadString(u"S", u"k", u""), u"large");
    } else {
      const auto kind = t.what == target::dat ? save_kind::dat : t.what == target::tree ? save_kind::tree
                                                                                          : save_kind::index;
      EXPECT_EQ(loaded_form(kind, real.prefix()), std::optional<bool>(true)) << t.name;
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{t.name}) << t.name;
    EXPECT_EQ(real.files(), std::vector<std::string>{t.name}) << t.name;
  }
}

// Another user's process that may read the player's files cannot keep the
// player from loading or saving them, whatever it locks: share modes and
// the turns of INI writers bind only the player's own user.
TEST(SaveTargets, AnotherUsersReaderBlocksNeitherLoadNorSave) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the reader as another user";
  TempDir dir;
  for (const auto& t : targets) {
    ASSERT_TRUE(save(t.what, dir, false)) << t.name;
    ASSERT_EQ(chmod((dir.path() / t.name).c_str(), 0644), 0) << t.name;
  }
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // 'r': every lock is held; 'u': no other user; 'o': a file did not open
    // or lock; 't': the player's lock table was within reach.
    const auto answer = [&](char c) {
      (void)!write(ready[1], &c, 1);
      char wait = 0;
      (void)!read(done[0], &wait, 1);
      _exit(0);
    };
    const std::string table = "/tmp/selvane-share-" + std::to_string(geteuid()) + "/locks";
    if (setgid(65534) != 0 || setuid(65534) != 0) answer('u');
    const int probe = open(table.c_str(), O_RDONLY);
    if (probe != -1) answer('t');
    for (const auto& t : targets) {
      const int fd = open((dir.path() / t.name).c_str(), O_RDONLY);
      if (fd == -1) answer('o');
      // The bytes a reader once locked on the file itself, each kind of
      // access and refusal, and a lock of the whole file.
      for (off_t byte = 1; byte <= 5; ++byte) {
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(0x7FFFFFFF00000000LL) + byte;
        lock.l_len = 1;
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0) answer('o');
      }
      if (flock(fd, LOCK_SH | LOCK_NB) != 0) answer('o');
    }
    answer('r');
  }
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'r');
  if (state == 'r') {
    for (const auto& t : targets) {
      if (t.what == target::ini) {
        const IniFiles::CIniFile ini(dir.file(t.name));
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"small");
        EXPECT_TRUE(save(t.what, dir, true)) << t.name << ": " << GetLastError();
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"large");
        continue;
      }
      const auto kind = t.what == target::dat ? save_kind::dat : t.what == target::tree ? save_kind::tree
                                                                                          : save_kind::index;
      EXPECT_EQ(loaded_form(kind, dir.prefix()), std::optional<bool>(false)) << t.name;
      EXPECT_TRUE(save(t.what, dir, true)) << t.name << ": " << GetLastError();
      EXPECT_EQ(loaded_form(kind, dir.prefix()), std::optional<bool>(true)) << t.name;
    }
  }
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (const int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

#endif

}  // namespace
}  // namespace selvane::testing
