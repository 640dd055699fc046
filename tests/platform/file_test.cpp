// SPDX-License-Identifier: MIT
// Conformance of the file functions: the rows hold on Windows and on the
// posix layer alike.

#include <gtest/gtest.h>

#include <string>

#include "selvane/platform/win32api.hpp"
#include "tests/support/temp_dir.hpp"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

using selvane::platform::wide;
using selvane::testing::TempDir;

// Exercises the Win32 file calls against real files in a temporary directory, checking each
// outcome and, for most failures, the last error with it. Handles come from open(), which fixes
// the arguments the tests don't vary, so a test states only access, sharing and disposition. Every
// test makes its own directory and shares nothing with the others. The posix-only tests fork and
// hand their verdict back as the child's exit status, since an expectation that failed in the
// child would not be seen by the parent.
HANDLE open(const std::u16string& name, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(wide(name), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Files, ShareModesHoldBetweenOpens) {
  TempDir dir;
  dir.write("f", "data");
  const std::u16string f = dir.file("f");
  // Sharing is checked in both directions: the second open's access must be allowed by the first's
  // share mode, and the first's access by the second's. In the fourth row the writer shares
  // everything, yet the reader is refused because its own FILE_SHARE_READ leaves out the writing
  // already going on.
  const struct {
    const char* name;
    DWORD first_access, first_share, second_access, second_share;
    bool second_opens;
  } cases[] = {
      {"readers share reading", GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {"no writer while a reader refuses", GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"no reader while an open refuses", GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"a refusing open needs no writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ,
       FILE_SHARE_READ, false},
      {"a refusing open needs no reader", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE,
       FILE_SHARE_WRITE, false},
      {"full sharing", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
  };
  for (const auto& c : cases) {
    const HANDLE first = open(f, c.first_access, c.first_share, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << c.name;
    // Cleared so that a sharing violation read below can only come from the second open.
    SetLastError(0);
    const HANDLE second = open(f, c.second_access, c.second_share, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens) << c.name;
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.name;
    }
    // Each row needs the file free of handles, or the share mode left from one row would decide
    // the next.
    CloseHandle(first);
  }
  // Closing releases the refusal.
  const HANDLE again = open(f, GENERIC_WRITE, 0, OPEN_EXISTING);
  // This open asks to write and shares nothing, so it would fail if a handle from the loop were
  // still open.
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST(Files, DeleteAndReplaceNeedDeleteSharing) {
  TempDir dir;
  dir.write("f", "old");
  dir.write("g", "new");
  // Sharing only reading withholds FILE_SHARE_DELETE, which both deleting the file and replacing
  // it by a move depend on.
  const HANDLE reader = open(dir.file("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(wide(dir.file("f"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The refusal must leave "g" in place, as the same move is repeated once the reader is closed.
  EXPECT_FALSE(MoveFileExW(wide(dir.file("g")), wide(dir.file("f")), MOVEFILE_REPLACE_EXISTING));
  CloseHandle(reader);
  EXPECT_TRUE(MoveFileExW(wide(dir.file("g")), wide(dir.file("f")), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(dir.read("f"), "new");
  EXPECT_FALSE(dir.exists("g"));
  EXPECT_TRUE(DeleteFileW(wide(dir.file("f"))));
  // The file went with the delete just before, so a second one reports a missing file and not a
  // sharing problem.
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(wide(dir.file("f"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, MoveWithoutReplaceKeepsTheTarget) {
  TempDir dir;
  dir.write("a", "a");
  dir.write("b", "b");
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(wide(dir.file("a")), wide(dir.file("b")), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(dir.read("b"), "b");
}

TEST(Files, CreationDispositions) {
  TempDir dir;
  dir.write("f", "content");
  const std::u16string f = dir.file("f");
  const std::u16string missing = dir.file("missing");
  // The rows run in order on the same two files: the truncating row comes after those that expect
  // 7 bytes, and the missing file is created only after the row that needs it missing. The size is
  // compared only where the open succeeds.
  const struct {
    const char* name;
    const std::u16string* file;
    DWORD disposition;
    bool opens;
    DWORD error;  // the last error afterwards
    std::size_t size_after;
  } cases[] = {
      {"open existing", &f, OPEN_EXISTING, true, 0, 7},
      {"open always an existing file", &f, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 7},
      {"create new over a file", &f, CREATE_NEW, false, ERROR_FILE_EXISTS, 7},
      {"create always truncates", &f, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
      {"open a missing file", &missing, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
      {"open always creates", &missing, OPEN_ALWAYS, true, 0, 0},
  };
  for (const auto& c : cases) {
    // A marker that no row expects: where 0 is expected, the open itself must have reset the last
    // error.
    SetLastError(0x1234);
    const HANDLE h = open(*c.file, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    if (h != INVALID_HANDLE_VALUE) {
      // Starts at 1 so that the 0 below proves the high half was written.
      DWORD high = 1;
      EXPECT_EQ(GetFileSize(h, &high), c.size_after) << c.name;
      EXPECT_EQ(high, 0u);
      CloseHandle(h);
    }
  }
}

TEST(Files, ReadWriteSeek) {
  TempDir dir;
  const HANDLE h = open(dir.file("f"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(h, "abcdef", 6, &done, nullptr));
  EXPECT_EQ(done, 6u);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  char buffer[8] = {};
  EXPECT_TRUE(ReadFile(h, buffer, 8, &done, nullptr));
  EXPECT_EQ(done, 4u);  // short at the end
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  // Reading at the end of the file succeeds with 0 bytes; it is not an error.
  EXPECT_TRUE(ReadFile(h, buffer, 8, &done, nullptr));
  EXPECT_EQ(done, 0u);
  // At an offset: the file pointer ends after what was read.
  OVERLAPPED at{};
  // Three bytes from offset 1 are "bcd", which leaves the file pointer at 1 + 3 = 4.
  at.Offset = 1;
  EXPECT_TRUE(ReadFile(h, buffer, 3, &done, &at));
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(buffer, 3), "bcd");
  EXPECT_EQ(at.InternalHigh, 3u);  // bytes transferred
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u);
  // Six bytes less one gives position 5.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 5u);
  EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_TRUE(CloseHandle(h));

  const HANDLE reader = open(dir.file("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
}

#if !defined(_WIN32)

// Share modes hold for another process too: the refusal travels with the
// open file, not with this process.
TEST(PosixFiles, ShareModesHoldAcrossProcesses) {
  TempDir dir;
  dir.write("f", "data");
  // The parent holds this handle until the child has been waited for; closing it earlier would
  // lift the refusal under test.
  const HANDLE reader = open(dir.file("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const pid_t child = fork();
  if (child == 0) {
    const HANDLE writer = open(dir.file("f"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    const bool refused = writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    const HANDLE second_reader = open(dir.file("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // _exit skips destructors, so the child does not run the one of the TempDir it shares with the
    // parent.
    _exit(refused && second_reader != INVALID_HANDLE_VALUE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  CloseHandle(reader);
}

// A write past the largest file the process may make names that cause.
TEST(PosixFiles, AWritePastTheFileSizeLimitSaysTheFileIsTooLarge) {
  TempDir dir;
  const pid_t child = fork();
  if (child == 0) {
    // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Lowers only the soft limit, and only in the child, so the test process keeps its own.
    limit.rlim_cur = 4;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    const HANDLE h = open(dir.file("f"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) _exit(3);
    DWORD done = 0;
    SetLastError(0);
    // Four of the eight bytes fit under the limit: the call fails but still reports those 4 as
    // written.
    const bool failed = !WriteFile(h, "abcdefgh", 8, &done, nullptr) && GetLastError() == ERROR_FILE_TOO_LARGE;
    _exit(failed && done == 4 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only if the child ended by exiting.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif

}  // namespace
