// SPDX-License-Identifier: MIT
#include "tests/tools/tool_runner.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "selvane/core/utf.hpp"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace selvane::testing {
namespace {

// Makes one argument of the text for the command line that run_tool_with builds, so a path with
// spaces stays whole.
std::string quoted(const std::string& arg) {
#if defined(_WIN32)
  // Windows' command-line rules read a backslash before the closing quote
  // as escaping it; doubled, it stays a backslash ("C:\\dir\\").
  std::string escaped = arg;
  std::size_t trailing = 0;
  while (trailing < escaped.size() && escaped[escaped.size() - 1 - trailing] == '\\') ++trailing;
  escaped.append(trailing, '\\');
  return "\"" + escaped + "\"";
#else
  return "\"" + arg + "\"";
#endif
}

std::string tool_path() {
  std::string path = SELVANE_TOOL_PATH;
#if defined(_WIN32)
  // The build tree's path is the build machine's; Wine maps it under Z:.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  // Done after the drive is put in front, because that test looks for a leading '/': /build/x
  // becomes Z:/build/x and then Z:\build\x.
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

}  // namespace

namespace {

// Builds one shell command with the streams redirected to files, runs it and reads the files back.
// A null `input` leaves the tool the test's own standard input; a null `output` captures what it
// prints.
tool_run run_tool_with(const std::vector<std::string>& args, const std::string* input,
                       const std::string* output = nullptr) {
  const TempDir capture;
  const std::string out = utf16_to_utf8(capture.file("stdout.txt"));
  const std::string err = utf16_to_utf8(capture.file("stderr.txt"));
  std::string command = quoted(tool_path());
  for (const auto& arg : args) command += " " + quoted(arg);
  if (input) {
    // Written before the command runs, since the shell opens it for reading.
    capture.write("stdin.txt", *input);
    command += " < " + quoted(utf16_to_utf8(capture.file("stdin.txt")));
  }
  // With `output` given, the tool's standard output goes there and not to stdout.txt, so such a
  // run is judged by its status and err.
  command += " > " + quoted(output != nullptr ? *output : out) + " 2> " + quoted(err);
#if defined(_WIN32)
  // cmd.exe drops the first and the last quote of the line.
  command = "\"" + command + "\"";
#endif
#if defined(_WIN32)
  // The wide call, so names outside the ANSI code page reach the tool intact.
  const std::u16string wide = utf8_to_utf16(command);
  // wchar_t has 16 bits on Windows, as char16_t has, so the text can be passed as it is.
  const int raw = _wsystem(reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
  const int raw = std::system(command.c_str());
#endif
  tool_run result;
#if defined(_WIN32)
  // _wsystem returns the exit code itself, while std::system on POSIX returns a wait status that
  // has to be taken apart.
  result.status = raw;
#else
  // -1 is no exit code a process can give, so a run that did not exit normally matches no expected
  // status.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  result.out = capture.read("stdout.txt");
  result.err = capture.read("stderr.txt");
  return result;
}

}  // namespace

tool_run run_tool(const std::vector<std::string>& args) { return run_tool_with(args, nullptr); }

// An empty `input` still redirects, so the tool meets the end of its input at once.
tool_run run_tool(const std::vector<std::string>& args, const std::string& input) {
  return run_tool_with(args, &input);
}

tool_run run_tool_writing_to(const std::vector<std::string>& args, const std::string& output) {
  return run_tool_with(args, nullptr, &output);
}

// Empty where the validator or its DTD is not installed, which lets a caller tell "could not
// check" from a file that failed.
std::optional<tool_run> tv_validate_file(const std::string& file) {
#if defined(_WIN32)
  (void)file;
  return std::nullopt;
#else
  static const char dtd[] = "/usr/share/sgml/xmltv/dtd/0.5/xmltv.dtd";
  // `command -v` succeeds only if the shell finds the program.
  if (std::system("command -v tv_validate_file >/dev/null 2>&1") != 0 || !std::filesystem::exists(dtd))
    return std::nullopt;
  const TempDir capture;
  const std::string out = utf16_to_utf8(capture.file("out.txt"));
  // 2>&1 comes after the redirection to the file, so both streams land in out.txt; err stays
  // empty.
  const std::string command = std::string("tv_validate_file --dtd-file ") + dtd + " " + quoted(file) + " > " +
                              quoted(out) + " 2>&1";
  const int raw = std::system(command.c_str());
  tool_run result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = capture.read("out.txt");
  return result;
#endif
}

// Overwrites four bytes in place, lowest first: 0x11223344 is stored as 44 33 22 11. `bytes` must
// already reach to offset + 4.
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string name_in(const TempDir& dir, const std::string& name) { return utf16_to_utf8(dir.file(name)); }
// Goes through UTF-16 because string() would use the ANSI code page on Windows.
std::string dir_name(const TempDir& dir) { return utf16_to_utf8(dir.path().u16string()); }

std::shared_ptr<SelvaneEngine::CChannel> satellite_tv() {
  using namespace SelvaneEngine;
  auto c = std::make_shared<CChannel>();
  c->m_Caption = u"Das Erste HD";
  c->m_ServiceLabel = u"Das Erste HD";
  c->m_ProviderLabel = u"ARD";
  c->m_NetworkName = u"ASTRA 1";
  c->m_ChannelNumber = 1;
  c->m_ID.m_DevID.m_Type = ETunerTypes::DVB_S;
  c->m_ID.m_DevID.m_DllID = 0x1122334455667788ull;
  // In tenths of a degree: 192 is 19.2 degrees east.
  c->m_ID.m_SatPosition = 192;
  c->m_ID.m_Frequency = 11494000;
  c->m_ID.m_SID = 10301;
  c->m_ID.m_TID = 1019;
  c->m_ID.m_NID = 1;
  // In thousands of symbols a second, where a dvbv5 file has 22000000.
  c->m_SymbolRate = 22000;
  c->m_bIsDVB_S2 = true;
  c->m_FEC = EFecValues::FEC_2_3;
  c->m_VideoPID = 5101;
  c->m_PMT_PID = 5100;
  CChannelLngStream audio;
  audio.m_StreamType = EStreamTypes::EST_AUDIO;
  audio.m_Pid = 5102;
  const char deu[4] = {'d', 'e', 'u', 0};
  audio.m_LanguageID.FromPChar(deu);
  CChannelLngStream ca;
  ca.m_StreamType = EStreamTypes::EST_CA_SYSTEM;
  // Bytes that are no letters, the third of them zero: code that takes this field for text would
  // cut it short.
  const char provider[4] = {'\x01', '\x02', '\x00', 0};
  ca.m_LanguageID.FromPChar(provider);
  ca.m_Pid = 1234;
  c->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(CChannel::LngStreamArray{audio, ca});
  return c;
}

// Sets no video PID and no service label, and has a comma in its caption.
std::shared_ptr<SelvaneEngine::CChannel> iptv_radio() {
  using namespace SelvaneEngine;
  auto c = std::make_shared<CChannel>();
  c->m_Caption = u"Radio, Eins";
  c->m_ProviderLabel = u"Radio";
  c->m_ChannelNumber = 2;
  c->m_ID.m_DevID.m_Type = ETunerTypes::IPTV;
  c->m_ID.m_MulticastGroup.IpFromString(u"239.1.1.2");
  c->m_ID.m_SID = 2;
  c->m_Port = 5000;
  CChannelLngStream audio;
  audio.m_StreamType = EStreamTypes::EST_AUDIO;
  audio.m_Pid = 300;
  c->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, audio);
  return c;
}

std::shared_ptr<SelvaneEngine::CChannel> iptv_tv() {
  using namespace SelvaneEngine;
  auto c = std::make_shared<CChannel>();
  // The accented letter takes two bytes in UTF-8 but one unit in UTF-16.
  c->m_Caption = u"Caf\u00e9 TV";
  c->m_ProviderLabel = u"News";
  c->m_ChannelNumber = 3;
  c->m_ID.m_DevID.m_Type = ETunerTypes::IPTV;
  c->m_ID.m_MulticastGroup.IpFromString(u"239.1.1.1");
  c->m_ID.m_SID = 3;
  c->m_Port = 1234;
  c->m_VideoPID = 256;
  // Scrambled by the flag alone; unlike satellite_tv it has no CA stream.
  c->SetScrambled(true);
  CChannelLngStream audio;
  audio.m_StreamType = EStreamTypes::EST_AC3_AUDIO;
  audio.m_Pid = 257;
  c->m_LngStreams = std::make_shared<CChannel::LngStreamArray>(1, audio);
  return c;
}

// In the order of their numbers, 1 to 3. Each call makes new channels, so a test may change its
// own.
ChFormat::ChannelList three_channels() { return {satellite_tv(), iptv_radio(), iptv_tv()}; }

}  // namespace selvane::testing
