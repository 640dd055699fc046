// SPDX-License-Identifier: MIT
// Conformance of the private-profile functions: one table of literal file
// contents and literal answers. The win32 run checks each row against a real
// implementation (Wine's); the posix run checks ours. Rows marked windows_only
// state what Windows does where Wine does otherwise; they run on posix only.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "selvane/core/utf.hpp"

#include "selvane/platform/win32api.hpp"
#include "tests/support/temp_dir.hpp"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using selvane::platform::wide;
using selvane::testing::TempDir;

// Writes each code unit low byte first behind the mark FF FE, so U+20AC becomes the bytes AC 20.
// It works on units, not characters, so a surrogate pair would pass through as two units.
std::string utf16le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// A row is skipped in one case: it is marked windows_only and the build is for Windows. A posix
// build runs the marked rows too, so the parameter goes unused there and is cast to void to keep
// the compiler quiet.
bool run_row(bool windows_only) {
#if defined(_WIN32)
  return !windows_only;
#else
  (void)windows_only;
  return true;
#endif
}

// Null has a meaning of its own to the profile functions: a null section or key lists names when
// reading, and a null key or value deletes when writing. It is therefore passed on as null and
// never turned into an empty string.
const WCHAR* optional(const char16_t* text) { return text == nullptr ? nullptr : wide(text); }

// One read and both of its results. The text and the returned count are stated separately, so a
// right text with a wrong count still fails its row.
struct ReadCase {
  const char* name;
  const char* file;  // nullptr: no file
  const char16_t* section;
  const char16_t* key;
  const char16_t* fallback;
  // Counted in WCHARs with the terminator included: a capacity of 4 on the value abcdef leaves
  // room for abc and the answer is 3.
  DWORD capacity;
  std::u16string expected;
  DWORD answer;
  bool windows_only = false;
};

TEST(PrivateProfile, GetPrivateProfileString) {
  // Rows hold the raw bytes of the file. The last one has no byte-order mark, so its bytes 80 and
  // E9 are read in code page 1252 and come back as the euro sign and e acute, two units.
  const ReadCase cases[] = {
      {"plain", "[App]\r\nkey=value\r\n", u"App", u"key", u"d", 64, u"value", 5},
      {"case", "[aPP]\r\nKEY=v\r\n", u"App", u"key", u"d", 64, u"v", 1},
      {"blanks", "[ App ]\r\n  key  =  v a l  \r\n", u"App", u"key", u"d", 64, u"v a l", 5},
      {"tabs", "[\tApp\t]\r\n\tkey\t=\tv\t\r\n", u"App", u"key", u"d", 64, u"v", 1},
      {"first equals", "[App]\r\nkey=a=b\r\n", u"App", u"key", u"d", 64, u"a=b", 3},
      {"comment line", "[App]\r\n;key=x\r\nkey=y\r\n", u"App", u"key", u"d", 64, u"y", 1},
      {"no inline comment", "[App]\r\nkey=a ; b\r\n", u"App", u"key", u"d", 64, u"a ; b", 5},
      {"first key wins", "[App]\r\nkey=1\r\nkey=2\r\n", u"App", u"key", u"d", 64, u"1", 1},
      {"first section wins", "[App]\r\na=1\r\n[App]\r\nb=2\r\n", u"App", u"b", u"d", 64, u"d", 1},
      {"lf", "[App]\nkey=v\n", u"App", u"key", u"d", 64, u"v", 1},
      {"cr", "[App]\rkey=v\r", u"App", u"key", u"d", 64, u"v", 1},
      {"double quotes", "[App]\r\nkey=\"v\"\r\n", u"App", u"key", u"d", 64, u"v", 1},
      {"single quotes", "[App]\r\nkey='v'\r\n", u"App", u"key", u"d", 64, u"v", 1},
      {"quotes after trim", "[App]\r\nkey= \" v \" \r\n", u"App", u"key", u"d", 64, u" v ", 3},
      {"unmatched quotes", "[App]\r\nkey=\"v'\r\n", u"App", u"key", u"d", 64, u"\"v'", 3},
      {"empty quotes", "[App]\r\nkey=\"\"\r\n", u"App", u"key", u"d", 64, u"", 0},
      {"empty value", "[App]\r\nkey=\r\n", u"App", u"key", u"d", 64, u"", 0},
      {"missing key", "[App]\r\nother=1\r\n", u"App", u"key", u"def", 64, u"def", 3},
      {"default trimmed", "[App]\r\n", u"App", u"key", u"def  ", 64, u"def", 3},
      // Wine trims only the spaces of the default, not its tabs.
      {"default trimmed of tabs", "[App]\r\n", u"App", u"key", u"def \t ", 64, u"def", 3, true},
      {"missing section", "[Other]\r\nkey=1\r\n", u"App", u"key", u"def", 64, u"def", 3},
      {"missing file", nullptr, u"App", u"key", u"def", 64, u"def", 3},
      {"no default", nullptr, u"App", u"key", nullptr, 64, u"", 0},
      {"short buffer", "[App]\r\nkey=abcdef\r\n", u"App", u"key", u"d", 4, u"abc", 3},
      {"ansi 1252", "[App]\r\nkey=\x80\xE9\r\n", u"App", u"key", u"d", 64, u"\u20AC\u00E9", 2},
  };
  for (const auto& c : cases) {
    if (!run_row(c.windows_only)) continue;
    // A new directory for each row keeps the file of one row from being found by the next, which
    // the rows without a file depend on.
    TempDir dir;
    if (c.file != nullptr) dir.write("t.ini", c.file);
    // Filled with a non-zero unit, so a terminator found afterwards was written by the call and
    // was not there from the start. The call is told of one element fewer than the buffer has.
    std::vector<WCHAR> buffer(c.capacity + 1, 0x7777);
    const DWORD answer = GetPrivateProfileStringW(optional(c.section), optional(c.key), optional(c.fallback),
                                                  buffer.data(), c.capacity, wide(dir.file("t.ini")));
    EXPECT_EQ(answer, c.answer) << c.name;
    // Compares up to the first terminator, so an empty expected text also checks that the call
    // ended the buffer when it had nothing to copy.
    EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer.data())), c.expected) << c.name;
  }
}

// Each form of Unicode a byte-order mark names reads as Windows reads it,
// and a write keeps the file in its form.
TEST(PrivateProfile, UnicodeFilesReadAndStayInTheirForm) {
  // The mirror of utf16le: high byte first behind FE FF, so U+20AC becomes 20 AC.
  const auto utf16be = [](const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t c : text) {
      bytes.push_back(static_cast<char>(c >> 8));
      bytes.push_back(static_cast<char>(c & 0xFF));
    }
    return bytes;
  };
  const auto utf8 = [](const std::u16string& text) { return "\xEF\xBB\xBF" + selvane::utf16_to_utf8(text); };
  const struct {
    const char* form;
    // The same encoder makes the file before the call and the bytes expected after the write, so
    // the two can differ by the added line alone.
    std::function<std::string(const std::u16string&)> encode;
  } forms[] = {{"UTF-16LE", utf16le}, {"UTF-16BE", utf16be}, {"UTF-8", utf8}};
  for (const auto& f : forms) {
    TempDir dir;
    // U+0100 has no place in code page 1252, so a file taken for ANSI could not give this value
    // back. The euro sign and this letter are one unit each, hence the answer 2.
    dir.write("t.ini", f.encode(u"[App]\r\nkey=\u20AC\u0100\r\n"));
    WCHAR buffer[16] = {};
    EXPECT_EQ(GetPrivateProfileStringW(wide(u"App"), wide(u"key"), wide(u""), buffer, 16, wide(dir.file("t.ini"))), 2u)
        << f.form;
    EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer)), u"\u20AC\u0100") << f.form;
    ASSERT_TRUE(WritePrivateProfileStringW(wide(u"App"), wide(u"new"), wide(u"\u0100"), wide(dir.file("t.ini"))))
        << f.form;
    // Compares the whole file with its mark. A lost mark, a second one, or a new line added in
    // another encoding would all show here.
    EXPECT_EQ(dir.read("t.ini"), f.encode(u"[App]\r\nkey=\u20AC\u0100\r\nnew=\u0100\r\n")) << f.form;
  }
}

// Deleting a key or a section of a file that is not there makes no file.
TEST(PrivateProfile, DeletingFromAMissingFileMakesNone) {
  TempDir dir;
  const std::u16string file = dir.file("none.ini");
  // A null value asks for the key to be deleted. The call succeeds although there is neither a
  // file nor a key, since the state asked for already holds.
  EXPECT_TRUE(WritePrivateProfileStringW(wide(u"S"), wide(u"k"), nullptr, wide(file)));
  // A null key asks for the whole section to be deleted, and succeeds in the same way.
  EXPECT_TRUE(WritePrivateProfileStringW(wide(u"S"), nullptr, nullptr, wide(file)));
  EXPECT_TRUE(dir.files().empty());
}

// A file changed by anybody reads changed at the next call: written in
// place at its size, at once and after a while, or replaced.
TEST(PrivateProfile, AChangeOfTheFileShowsAtTheNextRead) {
  TempDir dir;
  const std::u16string file = dir.file("t.ini");
  // Every read goes through the same path and a fresh zeroed buffer, so an old value can come only
  // from the functions' own memory of the file. The default is empty, which would show a failed
  // read as an empty text.
  const auto value = [&] {
    WCHAR buffer[8] = {};
    GetPrivateProfileStringW(wide(u"S"), wide(u"k"), wide(u""), buffer, 8, wide(file));
    return std::u16string(selvane::platform::utf16(buffer));
  };
  dir.write("t.ini", "[S]\r\nk=1\r\n");
  EXPECT_EQ(value(), u"1");
  // One digit takes the place of another, so the file keeps its length and its size gives no hint
  // of the change.
  dir.write("t.ini", "[S]\r\nk=2\r\n");
  EXPECT_EQ(value(), u"2");
  // Puts the next rewrite well apart in time from the last one. The read after the pause must
  // still give 2, and the one after the rewrite 3.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(value(), u"2");
  dir.write("t.ini", "[S]\r\nk=3\r\n");
  EXPECT_EQ(value(), u"3");
  // The new text is written under another name and then moved over the old one, so the name leads
  // to a different file without the old one having been written to.
  dir.write("u.ini", "[S]\r\nk=4\r\n");
  ASSERT_TRUE(MoveFileExW(wide(dir.file("u.ini")), wide(file), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(value(), u"4");
}

#if !defined(_WIN32)
// Every way the file a name leads to can change under a kept parse, each
// made by hand right after a read, so nothing but the layer's own watch (or
// its look at the file) can make the next read see it.
TEST(PrivateProfile, EveryWayTheNamedFileChangesShowsAtTheNextRead) {
  namespace fs = std::filesystem;
  // Truncates and rewrites the file that already has the name, or makes it when there is none.
  // With a one-digit value the result is always 10 bytes long, so such a rewrite keeps the size.
  const auto write = [](const fs::path& file, const std::string& value) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[S]\r\nk=" << value << "\r\n";
  };
  const struct {
    const char* name;
    // The file read is top/mid/name; each case may make it a link first.
    std::function<void(const fs::path& top)> before;
    // Runs between two reads, with nothing else touching the tree.
    std::function<void(const fs::path& top)> change;
    // The default of the reads is none, so that text stands for a file that can no longer be
    // found.
    std::u16string expected;
  } cases[] = {
      {"rewritten in place, same size, at once", {}, [&](const fs::path& top) { write(top / "mid/t.ini", "2"); }, u"2"},
      {"replaced by a rename",
       {},
       [&](const fs::path& top) {
         // The new file is complete before the rename, and the rename swaps it in as one step: no
         // moment exists where the name leads nowhere.
         write(top / "mid/new.ini", "3");
         fs::rename(top / "mid/new.ini", top / "mid/t.ini");
       },
       u"3"},
      {"removed", {}, [](const fs::path& top) { fs::remove(top / "mid/t.ini"); }, u"none"},
      {"its folder moved away and another put in its place",
       [&](const fs::path& top) {
         fs::create_directories(top / "other");
         write(top / "other/t.ini", "4");
       },
       [](const fs::path& top) {
         // The file that was read is never written to here. Its folder changes its name, and the
         // same path now leads through another folder to a file holding 4.
         fs::rename(top / "mid", top / "mid.old");
         fs::rename(top / "other", top / "mid");
       },
       u"4"},
      {"a folder above it moved away and another put in its place",
       [&](const fs::path& top) {
         // The spare tree stands beside top, not inside it, so that it can take the place of top
         // itself. The folder that holds the file keeps its name mid below it.
         fs::create_directories(top.parent_path() / "spare/mid");
         write(top.parent_path() / "spare/mid/t.ini", "5");
       },
       [](const fs::path& top) {
         fs::rename(top, top.parent_path() / "top.old");
         fs::rename(top.parent_path() / "spare", top);
       },
       u"5"},
      {"its name a link, pointed at another file",
       [&](const fs::path& top) {
         // The original file, still holding 1, moves behind the link, so the first read passes
         // through the link and gives the value the loop expects.
         fs::rename(top / "mid/t.ini", top / "first.ini");
         write(top / "second.ini", "6");
         fs::create_symlink(top / "first.ini", top / "mid/t.ini");
       },
       [](const fs::path& top) {
         // A symbolic link cannot be made over a name that exists, so the new one is made beside
         // the old and renamed onto it. Neither linked file changes.
         fs::create_symlink(top / "second.ini", top / "mid/link.new");
         fs::rename(top / "mid/link.new", top / "mid/t.ini");
       },
       u"6"},
      {"its name a link, the linked file rewritten",
       [&](const fs::path& top) {
         fs::rename(top / "mid/t.ini", top / "first.ini");
         fs::create_symlink(top / "first.ini", top / "mid/t.ini");
       },
       [&](const fs::path& top) { write(top / "first.ini", "7"); },
       u"7"},
      {"its name a link, the linked file replaced by a rename",
       [&](const fs::path& top) {
         // The linked file gets a folder of its own, apart from the one holding the link, so the
         // later rename happens in a folder that the path being read does not name.
         fs::create_directories(top / "real");
         fs::rename(top / "mid/t.ini", top / "real/first.ini");
         fs::create_symlink(top / "real/first.ini", top / "mid/t.ini");
       },
       [&](const fs::path& top) {
         write(top / "real/new.ini", "9");
         fs::rename(top / "real/new.ini", top / "real/first.ini");
       },
       u"9"},
      {"its name a link, the linked file's folder replaced",
       [&](const fs::path& top) {
         fs::create_directories(top / "real");
         fs::create_directories(top / "spare");
         fs::rename(top / "mid/t.ini", top / "real/first.ini");
         write(top / "spare/first.ini", "10");
         fs::create_symlink(top / "real/first.ini", top / "mid/t.ini");
       },
       [&](const fs::path& top) {
         // Link and linked file both stay as they are. Only the folder that the link's text passes
         // through is exchanged, which leads the same link to the file holding 10.
         fs::rename(top / "real", top / "real.old");
         fs::rename(top / "spare", top / "real");
       },
       u"10"},
      {"written through a second name in another folder",
       [](const fs::path& top) { fs::create_hard_link(top / "mid/t.ini", top / "second-name.ini"); },
       [&](const fs::path& top) {
         // Opening for both reading and writing keeps the contents, where opening for writing
         // alone would cut the file to nothing.
         std::fstream file(top / "second-name.ini", std::ios::binary | std::ios::in | std::ios::out);
         // The value stands at offset 7: three bytes for [S], two for the line end, two for k=.
         // One byte is overwritten and the size stays.
         file.seekp(7);
         file << "8";
       },
       u"8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path top = dir.path() / "top";
    fs::create_directories(top / "mid");
    write(top / "mid/t.ini", "1");
    // Links and spare folders are set up before the first read, so that they are not themselves
    // the change being tested. An empty function means the case needs none.
    if (c.before) c.before(top);
    const std::u16string file = (top / "mid/t.ini").u16string();
    const auto value = [&] {
      WCHAR buffer[8] = {};
      GetPrivateProfileStringW(wide(u"S"), wide(u"k"), wide(u"none"), buffer, 8, wide(file));
      return std::u16string(selvane::platform::utf16(buffer));
    };
    // Makes sure that a parse of the old contents has been made before the change. Without this
    // read the later ones could pass by reading the file for the first time.
    ASSERT_EQ(value(), u"1");
    c.change(top);
    EXPECT_EQ(value(), c.expected);
    // The first read after the change may use up the notice of it. The second shows that the new
    // contents were kept, and not the old ones brought back.
    EXPECT_EQ(value(), c.expected);
  }
}

// A forked child shares its parent's open files: reading the parent's
// notice of a change in the child would leave the parent with the old file.
TEST(PrivateProfile, AChildThatReadsTheFileLeavesTheParentItsNoticeOfAChange) {
  TempDir dir;
  dir.write("t.ini", "[S]\r\nk=1\r\n");
  const std::u16string file = dir.file("t.ini");
  const auto value = [&] {
    WCHAR buffer[8] = {};
    GetPrivateProfileStringW(wide(u"S"), wide(u"k"), wide(u""), buffer, 8, wide(file));
    return std::u16string(selvane::platform::utf16(buffer));
  };
  // Must come before the fork: the child then inherits whatever the parent opened to follow the
  // file.
  ASSERT_EQ(value(), u"1");
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // The child leaves by _exit on both paths, so it runs neither the destructors of this test nor
  // the rest of the test program.
  if (child == 0) {
    char byte = 0;
    // Blocks until the parent has rewritten the file, so the child's reads come after the change.
    // If the byte does not arrive, the loop is skipped and the child exits with 1.
    const bool told = read(go[0], &byte, 1) == 1;
    // Reads until it sees the parent's change, as any reader would.
    for (int i = 0; told && i < 10000; ++i)
      if (value() == u"2") _exit(0);
    _exit(1);
  }
  dir.write("t.ini", "[S]\r\nk=2\r\n");
  ASSERT_EQ(write(go[1], "x", 1), 1);
  int status = 0;
  // The child has read the file and ended before the parent reads again, which is the order in
  // which it could have taken the parent's notice.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child never saw the change";
  EXPECT_EQ(value(), u"2");
  close(go[0]);
  close(go[1]);
}
#endif

TEST(PrivateProfile, ListsOfSectionsAndKeys) {
  TempDir dir;
  dir.write("t.ini", "[One]\r\na=1\r\nbb=2\r\n[Two]\r\n");
  WCHAR buffer[32];
  // A null section lists the section names, each with its terminator: 3 + 1 and 3 + 1 make 8. The
  // extra terminator that ends the list is not counted, so the next line compares 9 units.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, wide(u"d"), buffer, 32, wide(dir.file("t.ini"))), 8u);
  EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer), 9), std::u16string(u"One\0Two\0\0", 9));
  // The lower-case name finds [One]. The keys a and bb with their terminators make 2 + 3 = 5.
  EXPECT_EQ(GetPrivateProfileStringW(wide(u"one"), nullptr, wide(u"d"), buffer, 32, wide(dir.file("t.ini"))), 5u);
  EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer), 6), std::u16string(u"a\0bb\0\0", 6));
  // A whole section at once: its key lines, each as key=value.
  dir.write("s.ini", "[One]\r\n a = 1 \r\n; note\r\nbb=2\r\n[Two]\r\nc=3\r\n[one]\r\nd=4\r\n");
  // Blanks around the key and the value are gone, the comment line is left out, and the second
  // [one] section adds nothing. What remains is 4 units for a=1 and 5 for bb=2, terminators
  // included.
  EXPECT_EQ(GetPrivateProfileSectionW(wide(u"one"), buffer, 32, wide(dir.file("s.ini"))), 9u);
  EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer), 10), std::u16string(u"a=1\0bb=2\0\0", 10));
  EXPECT_EQ(GetPrivateProfileSectionW(wide(u"none"), buffer, 32, wide(dir.file("s.ini"))), 0u);
}

// Every unit of a literal, its zeros too, and its terminator.
template <std::size_t N>
std::u16string units(const char16_t (&literal)[N]) {
  return std::u16string(literal, N);
}

// A whole section reads as its key lines were written: key and value without
// the blanks around them, quotes and all.
TEST(PrivateProfile, GetPrivateProfileSection) {
  const struct {
    const char* name;
    const char* file;
    std::u16string expected;  // each entry with its terminator, and the final one
    bool windows_only = false;
  } cases[] = {
      {"quotes kept", "[App]\r\nd=\"v\"\r\ns='v'\r\n", units(u"d=\"v\"\0s='v'\0")},
      {"quotes in quotes", "[App]\r\nname1=\"'Q'\"\r\n", units(u"name1=\"'Q'\"\0")},
      {"blanks around, quotes kept with theirs", "[App]\r\n k = \" v \" \r\n", units(u"k=\" v \"\0")},
      {"unmatched quote", "[App]\r\nk=\"v\r\n", units(u"k=\"v\0")},
      {"empty value", "[App]\r\nk=\r\n", units(u"k=\0")},
      {"empty section", "[App]\r\n[Other]\r\nk=1\r\n", units(u"")},
  };
  for (const auto& c : cases) {
    if (!run_row(c.windows_only)) continue;
    TempDir dir;
    dir.write("t.ini", c.file);
    std::vector<WCHAR> buffer(64, 0x7777);
    const DWORD answer = GetPrivateProfileSectionW(wide(u"App"), buffer.data(), 64, wide(dir.file("t.ini")));
    EXPECT_EQ(answer, c.expected.size() - 1) << c.name;
    EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer.data()), c.expected.size()), c.expected) << c.name;
  }
}

// A read that names no file reads none of the caller's files: the default
// comes back (Windows looks in its own win.ini, which has no such key).
TEST(PrivateProfile, AReadWithoutAFileNameGivesTheDefault) {
  WCHAR buffer[16] = {};
  EXPECT_EQ(GetPrivateProfileStringW(wide(u"selvane-no-section"), wide(u"k"), wide(u"def"), buffer, 16, nullptr), 3u);
  EXPECT_EQ(std::u16string(selvane::platform::utf16(buffer)), u"def");
  EXPECT_EQ(GetPrivateProfileIntW(wide(u"selvane-no-section"), wide(u"k"), 42, nullptr), 42u);
}

TEST(PrivateProfile, GetPrivateProfileInt) {
  // The number is read from the start of the value up to the first character that does not fit.
  // 4294967297 is 2 to the 32nd plus 1 and wraps to 1. A key with no digits gives 0, and the
  // default 42 is for a key that is missing.
  const struct {
    const char* value;  // nullptr: no key
    UINT expected;
    bool windows_only;
  } cases[] = {
      {"12abc", 12, false},
      {"  -5", static_cast<UINT>(-5), false},
      {"+7", 7, false},
      {"abc", 0, false},
      {"4294967297", 1, false},
      {nullptr, 42, false},
      // Wine answers the default for an empty value.
      {"", 0, true},
  };
  for (const auto& c : cases) {
    if (!run_row(c.windows_only)) continue;
    TempDir dir;
    dir.write("t.ini", c.value != nullptr ? std::string("[App]\r\nkey=") + c.value + "\r\n" : "[App]\r\n");
    EXPECT_EQ(GetPrivateProfileIntW(wide(u"App"), wide(u"key"), 42, wide(dir.file("t.ini"))), c.expected)
        << (c.value ? c.value : "none");
  }
}

struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
  BOOL answer;
  // The complete file after the call, compared byte for byte, so lines the call had no business
  // with are checked as well.
  std::string after;
  bool windows_only = false;
};

TEST(PrivateProfile, WritePrivateProfileString) {
  // A new key goes below the last key of its section. In the last row U+0100 has no byte in code
  // page 1252 and becomes a question mark, while e acute becomes E9.
  const WriteCase cases[] = {
      {"new file", nullptr, u"App", u"key", u"value", TRUE, "[App]\r\nkey=value\r\n"},
      {"new key", "[App]\r\na=1\r\n", u"App", u"b", u"2", TRUE, "[App]\r\na=1\r\nb=2\r\n"},
      {"update", "[App]\r\na=1\r\nb=2\r\n", u"App", u"a", u"9", TRUE, "[App]\r\na=9\r\nb=2\r\n"},
      {"spelling kept", "[aPp]\r\nKeY=1\r\n", u"App", u"key", u"2", TRUE, "[aPp]\r\nKeY=2\r\n"},
      {"empty value", nullptr, u"App", u"key", u"", TRUE, "[App]\r\nkey=\r\n"},
      {"delete key", "[App]\r\na=1\r\nb=2\r\n", u"App", u"a", nullptr, TRUE, "[App]\r\nb=2\r\n"},
      {"delete section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", u"A", nullptr, nullptr, TRUE, "[B]\r\ny=2\r\n"},
      {"null section", "[A]\r\nx=1\r\n", nullptr, u"x", u"2", FALSE, "[A]\r\nx=1\r\n"},
      // Windows writes in place; Wine rewrites the whole file, with blank
      // lines of its own between sections and none of the file's.
      {"new key, no final line end", "[App]\r\na=1", u"App", u"b", u"2", TRUE, "[App]\r\na=1\r\nb=2\r\n", true},
      {"new section at the end", "[A]\r\nx=1\r\n", u"B", u"y", u"2", TRUE, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", true},
      {"untouched lines keep their bytes", "; top\r\n\r\n[App]\r\n; c\r\nkey=1\r\n\r\n[Other]\nz=9\n", u"App",
       u"key", u"2", TRUE, "; top\r\n\r\n[App]\r\n; c\r\nkey=2\r\n\r\n[Other]\nz=9\n", true},
      {"first duplicate updated", "[App]\r\nk=1\r\nk=2\r\n", u"App", u"k", u"3", TRUE, "[App]\r\nk=3\r\nk=2\r\n", true},
      // Wine trims the leading blanks of a written value.
      {"value kept as given", nullptr, u"App", u"key", u" v ", TRUE, "[App]\r\nkey= v \r\n", true},
      // Wine's conversion falls back on a look-alike letter.
      {"no best fit", nullptr, u"App", u"key", u"\u0100\u00E9", TRUE, "[App]\r\nkey=?\xE9\r\n", true},
  };
  for (const auto& c : cases) {
    if (!run_row(c.windows_only)) continue;
    TempDir dir;
    if (c.before != nullptr) dir.write("t.ini", c.before);
    EXPECT_EQ(WritePrivateProfileStringW(optional(c.section), optional(c.key), optional(c.value),
                                         wide(dir.file("t.ini"))),
              c.answer)
        << c.name;
    EXPECT_EQ(dir.read("t.ini"), c.after) << c.name;
  }
}

// A write changes the bytes of the line it writes and no others, whatever
// the other lines hold. Wine rewrites the whole file from what it decoded,
// so these rows state what Windows does.
TEST(PrivateProfile, AWriteKeepsEveryByteOfTheOtherLines) {
  if (!run_row(true)) GTEST_SKIP() << "Wine rewrites the whole file";
  const auto bytes = [](const char* text, std::size_t size) { return std::string(text, size); };
  const std::string le_odd = utf16le(u"[App]\r\nkey=1\r\nz=9\r\n") + "\x41";
  const std::string le_odd_after = utf16le(u"[App]\r\nkey=2\r\nz=9\r\n") + "\x41";
  const std::string le_odd_new = utf16le(u"[App]\r\nkey=1\r\nz=9\r\n[New]\r\nk=v\r\n") + "\x41";
  const WriteCase cases[] = {
      {"UTF-8 with a byte-order mark, bytes that are no UTF-8 elsewhere",
       "\xEF\xBB\xBF[App]\r\nbad=\xFF\xC3\x28\x80\r\nkey=1\r\n", u"App", u"key", u"2", TRUE,
       "\xEF\xBB\xBF[App]\r\nbad=\xFF\xC3\x28\x80\r\nkey=2\r\n"},
      {"UTF-8 with a byte-order mark, a new key after bytes that are no UTF-8",
       "\xEF\xBB\xBF[App]\r\nbad=\xED\xA0\x80\xF8\r\n", u"App", u"key", u"\u0100", TRUE,
       "\xEF\xBB\xBF[App]\r\nbad=\xED\xA0\x80\xF8\r\nkey=\xC4\x80\r\n"},
      {"UTF-8 without a byte-order mark", "[App]\r\nname=caf\xC3\xA9 \xC3\x28\r\nkey=1\r\n", u"App", u"key",
       u"2", TRUE, "[App]\r\nname=caf\xC3\xA9 \xC3\x28\r\nkey=2\r\n"},
      {"every byte of the ANSI page in another line", nullptr, u"App", u"key", u"2", TRUE, ""},
      {"a deleted key in a file with bytes that are no UTF-8",
       "\xEF\xBB\xBF[App]\r\nbad=\xFF\r\nkey=1\r\n[B]\r\nx=\xFE\r\n", u"App", u"key", nullptr, TRUE,
       "\xEF\xBB\xBF[App]\r\nbad=\xFF\r\n[B]\r\nx=\xFE\r\n"},
      {"a key spelled with bytes that are no UTF-8 keeps them",
       "\xEF\xBB\xBF[App]\r\n  k\xFF = 1\r\n", u"App", u"k\uFFFD", u"2", TRUE,
       "\xEF\xBB\xBF[App]\r\nk\xFF=2\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string before = c.before != nullptr ? c.before : "";
    std::string after = c.after;
    if (c.before == nullptr) {
      // Every byte but the line ends, in the value of another key.
      std::string all;
      for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') all.push_back(static_cast<char>(b));
      before = "[App]\r\nall=" + all + "\r\nkey=1\r\n";
      after = "[App]\r\nall=" + all + "\r\nkey=2\r\n";
    }
    dir.write("t.ini", before);
    EXPECT_EQ(WritePrivateProfileStringW(optional(c.section), optional(c.key), optional(c.value),
                                         wide(dir.file("t.ini"))),
              c.answer)
        << c.name;
    EXPECT_EQ(dir.read("t.ini"), after) << c.name;
  }
  // UTF-16 with an odd byte at the end: the byte stays at the end.
  const struct {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    std::string after;
  } odd[] = {
      {"a changed key", u"App", u"key", u"2", le_odd_after},
      {"a new section", u"New", u"k", u"v", le_odd_new},
      {"a deleted section", u"App", nullptr, nullptr, bytes("\xFF\xFE\x41", 3)},
  };
  for (const auto& c : odd) {
    TempDir dir;
    dir.write("t.ini", le_odd);
    EXPECT_TRUE(WritePrivateProfileStringW(optional(c.section), optional(c.key), optional(c.value),
                                           wide(dir.file("t.ini"))))
        << c.name;
    EXPECT_EQ(dir.read("t.ini"), c.after) << c.name;
  }
  TempDir dir;
  const auto utf16be_odd = [](const std::u16string& text) {
    std::string out = "\xFE\xFF";
    for (const char16_t c : text) {
      out.push_back(static_cast<char>(c >> 8));
      out.push_back(static_cast<char>(c & 0xFF));
    }
    return out + "\x07";
  };
  dir.write("t.ini", utf16be_odd(u"[App]\r\nkey=1\r\n"));
  EXPECT_TRUE(WritePrivateProfileStringW(wide(u"App"), wide(u"key"), wide(u"\u0100"), wide(dir.file("t.ini"))));
  EXPECT_EQ(dir.read("t.ini"), utf16be_odd(u"[App]\r\nkey=\u0100\r\n"));
}

TEST(PrivateProfile, StructuresCarryAChecksum) {
  TempDir dir;
  const std::u16string file = dir.file("t.ini");
  // The closing zero is part of the structure, so seven bytes are stored. Their sum is 623, or 26F
  // in hexadecimal, and its low byte 6F is the checksum written after them.
  char abacus[7] = {'a', 'b', 'a', 'c', 'u', 's', 0};
  ASSERT_TRUE(WritePrivateProfileStructW(wide(u"App"), wide(u"s"), abacus, 7, wide(file)));
  EXPECT_EQ(dir.read("t.ini"), "[App]\r\ns=616261637573006F\r\n");

  const struct {
    const char* value;
    BOOL answer;
    bool windows_only;
  } cases[] = {
      {"616261637573006F", TRUE, false},
      {"6162616375730070", FALSE, false},  // checksum
      {"6162616375736F", FALSE, false},    // one byte short
      {"6G6261637573006F", FALSE, false},  // not a hex digit
      // Wine reads a text that is too long as far as the structure goes.
      {"616261637573006F00", FALSE, true},
  };
  for (const auto& c : cases) {
    if (!run_row(c.windows_only)) continue;
    // Replaces the whole file, so each text is read through the same name as the one before it and
    // a stale parse would give a wrong answer.
    dir.write("t.ini", std::string("[App]\r\ns=") + c.value + "\r\n");
    char out[7] = {};
    EXPECT_EQ(GetPrivateProfileStructW(wide(u"App"), wide(u"s"), out, 7, wide(file)), c.answer) << c.value;
    // The contents of the buffer are checked after a success only; nothing is claimed about them
    // when the call refuses the text.
    if (c.answer) {
      EXPECT_EQ(std::string(out, 7), std::string(abacus, 7));
    }
  }
  char out[7];
  EXPECT_FALSE(GetPrivateProfileStructW(wide(u"App"), wide(u"missing"), out, 7, wide(file)));
}

}  // namespace
