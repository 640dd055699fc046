// SPDX-License-Identifier: MIT
#include "selvane/storage/ini_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "selvane/platform/win32api.hpp"
#include "selvane/storage/ini_file_turns.hpp"
#include "tests/support/temp_dir.hpp"

namespace IniFiles {
namespace {

using selvane::testing::TempDir;

TEST(IniFile, IntegersAndBooleans) {
  TempDir dir;
  const CIniFile ini(dir.file("s.ini"));
  EXPECT_TRUE(ini.WriteInt(u"S", u"i", -5));
  ini.WriteBool(u"S", u"b", true);
  // The exact bytes are compared, so the CRLF line ends, the order of the keys and the 1 for true
  // are all fixed here.
  EXPECT_EQ(dir.read("s.ini"), "[S]\r\ni=-5\r\nb=1\r\n");
  EXPECT_EQ(ini.ReadInt(u"S", u"i", 0), -5);
  EXPECT_EQ(ini.ReadInt(u"S", u"missing", 17), 17);

  // The file is replaced beneath the existing object, so the reads that follow must come from the
  // disk and not from values kept since the writes above.
  dir.write("s.ini", "[S]\r\nseven=7\r\nzero=0\r\nbig=4294967295\r\n");
  EXPECT_TRUE(ini.ReadBool(u"S", u"seven", false));
  // The default is the opposite of the expected answer, here and for the key above, so falling
  // back to it would fail the test.
  EXPECT_FALSE(ini.ReadBool(u"S", u"zero", true));
  EXPECT_TRUE(ini.ReadBool(u"S", u"missing", true));
  EXPECT_FALSE(ini.ReadBool(u"S", u"missing", false));
  EXPECT_EQ(ini.ReadInt(u"S", u"big", 0), -1);  // the unsigned answer taken as signed
}

TEST(IniFile, Strings) {
  TempDir dir;
  const CIniFile ini(dir.file("s.ini"));
  EXPECT_TRUE(ini.WriteString(u"S", u"t", u"hello"));
  EXPECT_EQ(ini.ReadString(u"S", u"t", u"d"), u"hello");
  EXPECT_EQ(ini.ReadString(u"S", u"missing", u"d"), u"d");
  EXPECT_EQ(ini.ReadString(u"S", u"missing", std::nullopt), u"");
  EXPECT_TRUE(ini.WriteString(u"S", u"long", std::u16string(1500, u'x')));
  // A read returns at most 999 characters; the rest of a longer value is cut off without an error.
  EXPECT_EQ(ini.ReadString(u"S", u"long", u""), std::u16string(999, u'x'));
  EXPECT_TRUE(ini.WriteString(u"S", u"t", std::nullopt));  // no text deletes the key
  EXPECT_EQ(ini.ReadString(u"S", u"t", u"gone"), u"gone");
}

// An INI file without a name reads as one without the keys.
TEST(IniFile, NoFileNameReadsTheDefaults) {
  const CIniFile ini(std::nullopt);
  EXPECT_EQ(ini.ReadString(u"selvane-no-section", u"k", u"def"), u"def");
  EXPECT_EQ(ini.ReadInt(u"selvane-no-section", u"k", 17), 17);
  EXPECT_TRUE(ini.ReadBool(u"selvane-no-section", u"k", true));
  EXPECT_EQ(ini.ReadDeviceID(u"selvane-no-section", u"k"), nullptr);
}

TEST(IniFile, DeviceIds) {
  TempDir dir;
  const CIniFile ini(dir.file("s.ini"));
  EXPECT_EQ(ini.ReadDeviceID(u"S", u"dev"), nullptr);
  SelvaneEngine::CDeviceID dev;
  dev.m_Type = SelvaneEngine::ETunerTypes::IPTV;
  dev.m_SubID = 3;
  dev.m_DllID = 7;
  // Each field is written as hex bytes, low byte first: four for the SubID, one for the type,
  // eight for the DllID. The bytes add up to 3 + 5 + 7 = 15, which is the closing 0F.
  EXPECT_TRUE(ini.WriteDeviceID(u"S", u"dev", dev));
  // SubID 3, Type 5, DllID 7, then the checksum 15.
  EXPECT_EQ(ini.ReadString(u"S", u"dev", u""), u"03000000" u"05" u"0700000000000000" u"0F");
  const auto back = ini.ReadDeviceID(u"S", u"dev");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_ID, dev);

  // The same id with a last byte of 10 instead of 0F: a checksum that does not match must give
  // null, not a device.
  EXPECT_TRUE(ini.WriteString(u"S", u"dev", u"03000000050700000000000000" u"10"));  // edited by hand
  EXPECT_EQ(ini.ReadDeviceID(u"S", u"dev"), nullptr);
}

TEST(IniFile, DeleteSection) {
  TempDir dir;
  dir.write("s.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  const CIniFile ini(dir.file("s.ini"));
  EXPECT_TRUE(ini.DeleteSection(u"A"));
  EXPECT_EQ(ini.ReadInt(u"A", u"x", 0), 0);
  EXPECT_EQ(ini.ReadInt(u"B", u"y", 0), 2);
  // Without a section name the call reports failure.
  EXPECT_FALSE(ini.DeleteSection(std::nullopt));
}

#if defined(_WIN32)
// A write whose turn another writer of the file keeps past the wait fails,
// and writes nothing: writing anyway could lose that writer's keys.
TEST(IniFile, AWriteThatNeverGetsItsTurnFails) {
  TempDir dir;
  const std::u16string file = dir.file("s.ini");
  const CIniFile ini(file);
  ASSERT_TRUE(ini.WriteString(u"S", u"k", u"before"));
  // The wait is not tied to one CIniFile, so it is set again at the end of the test. Five writes
  // below run into it, so a long wait would be paid five times over.
  detail::set_write_turn_wait(std::chrono::milliseconds(200));
  std::promise<void> held;
  std::promise<void> release;
  // From here to the join only EXPECT is used: an ASSERT that returned early would destroy a
  // joinable thread, which ends the process.
  std::thread holder([&] {
    const detail::write_turn_holder turn(file);
    held.set_value();
    release.get_future().wait();
  });
  // Waits until the other thread really has the turn; otherwise the first write could get in
  // before it and succeed.
  held.get_future().wait();
  SelvaneEngine::CDeviceID dev;
  dev.m_SubID = 3;
  const struct {
    const char* name;
    std::function<bool()> write;
  } writes[] = {
      {"WriteString", [&] { return ini.WriteString(u"S", u"k", u"after"); }},
      {"WriteInt", [&] { return ini.WriteInt(u"S", u"i", 5); }},
      {"WriteDeviceID", [&] { return ini.WriteDeviceID(u"S", u"d", dev); }},
      {"DeleteSection", [&] { return ini.DeleteSection(u"S"); }},
  };
  for (const auto& w : writes) {
    // Cleared before each write, so that the code left by the previous one cannot pass for this
    // one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(w.write()) << w.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << w.name;
  }
  // The result of WriteBool is not looked at here; that it wrote nothing shows in the file's bytes
  // on the next line.
  ini.WriteBool(u"S", u"b", true);
  EXPECT_EQ(dir.read("s.ini"), "[S]\r\nk=before\r\n");
  // The release must come before the join, since the holder waits for it and the join would never
  // return. Once joined, the thread has destroyed its turn, so the next write can succeed.
  release.set_value();
  holder.join();
  EXPECT_TRUE(ini.WriteString(u"S", u"k", u"after"));
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"after");
  detail::set_write_turn_wait(std::chrono::seconds(10));
}
#endif

}  // namespace
}  // namespace IniFiles
