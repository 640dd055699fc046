// SPDX-License-Identifier: MIT
#include "selvane/storage/ini_file.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "selvane/core/number_text.hpp"
#include "selvane/platform/win32api.hpp"
#include "selvane/storage/ini_file_turns.hpp"

namespace IniFiles {
namespace {

const WCHAR* pointer(const selvane::Text& text) {
  return text ? selvane::platform::wide(*text) : nullptr;
}

constexpr DWORD read_capacity = 1000;

std::atomic<DWORD> turn_wait_ms{10000};

#if defined(_WIN32)
// Windows' profile functions read, change and write a file with nothing to
// keep two processes apart, so writes of one file by two processes lose
// each other's keys. Writers of a file take turns on a mutex named after
// it, in every process of the session. (The posix layer locks the file
// itself.)
class write_turn {
 public:
  explicit write_turn(const selvane::Text& file) {
    std::wstring name(file ? reinterpret_cast<const wchar_t*>(file->c_str()) : L"");
    if (name.find_first_of(L"\\/:") != std::wstring::npos) {
      std::wstring full(4096, L'\0');
      const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
      if (length > 0 && length < full.size()) name.assign(full.data(), length);
    }
    // FNV-1a of the name without regard to case, as Windows names files.
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : name) {
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
      if (c == L'/') c = L'\\';
      hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    }
    std::wstring mutex_name = L"selvane-profile-";
    for (int i = 0; i < 16; ++i, hash >>= 4) mutex_name.push_back(L"0123456789abcdef"[hash & 15]);
    // A read-only file is not written, as Windows' own write refuses it;
    // said here too, since Wine run by an administrator writes it.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    read_only_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    mutex_ = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
    if (mutex_ != nullptr) {
      const DWORD waited = WaitForSingleObject(mutex_, turn_wait_ms.load());
      held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
  }
  ~write_turn() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  write_turn(const write_turn&) = delete;
  write_turn& operator=(const write_turn&) = delete;

  // False, with the last error set, when the file must not be written: a
  // read-only file, or one whose other writer kept its turn past the wait
  // (writing anyway could lose that writer's keys, or ours), as the posix
  // layer refuses it too.
  [[nodiscard]] bool allowed() const {
    if (read_only_) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (mutex_ != nullptr && !held_) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    return true;
  }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
  bool read_only_ = false;
};
#else
struct write_turn {
  explicit write_turn(const selvane::Text&) {}
  [[nodiscard]] bool allowed() const { return true; }
};
#endif

}  // namespace

void detail::set_write_turn_wait(std::chrono::milliseconds wait) {
  turn_wait_ms.store(static_cast<DWORD>(wait.count()));
}

#if defined(_WIN32)
detail::write_turn_holder::write_turn_holder(const selvane::Text& file) : turn_(std::make_shared<write_turn>(file)) {}
detail::write_turn_holder::~write_turn_holder() = default;
#endif

std::int32_t CIniFile::ReadInt(const selvane::Text& Section, const selvane::Text& name, std::int32_t def) const {
  return static_cast<std::int32_t>(GetPrivateProfileIntW(pointer(Section), pointer(name), def, pointer(m_IniName)));
}

std::u16string CIniFile::ReadString(const selvane::Text& Section, const selvane::Text& name,
                                    const selvane::Text& def) const {
  char16_t buffer[read_capacity];
  const DWORD copied = GetPrivateProfileStringW(pointer(Section), pointer(name), pointer(def),
                                                selvane::platform::wide(buffer), read_capacity, pointer(m_IniName));
  // Only what the call wrote is looked at, up to a zero within it.
  const std::size_t written = copied < read_capacity ? copied : read_capacity - 1;
  std::size_t length = 0;
  while (length < written && buffer[length] != 0) ++length;
  return std::u16string(buffer, length);
}

bool CIniFile::ReadBool(const selvane::Text& Section, const selvane::Text& name, bool def) const {
  return ReadInt(Section, name, def ? 1 : 0) != 0;
}

std::shared_ptr<SelvaneEngine::CDeviceIDref> CIniFile::ReadDeviceID(const selvane::Text& Section,
                                                                   const selvane::Text& name) const {
  ChListFormat::TDeviceID rec{};
  if (!GetPrivateProfileStructW(pointer(Section), pointer(name), &rec, sizeof rec, pointer(m_IniName)))
    return nullptr;
  return std::make_shared<SelvaneEngine::CDeviceIDref>(SelvaneEngine::CDeviceID(&rec));
}

bool CIniFile::WriteInt(const selvane::Text& Section, const selvane::Text& name, std::int32_t def) const {
  std::u16string text;
  selvane::append_decimal(text, def);
  const write_turn turn(m_IniName);
  return turn.allowed() && WritePrivateProfileStringW(pointer(Section), pointer(name), selvane::platform::wide(text),
                                    pointer(m_IniName)) != FALSE;
}

bool CIniFile::WriteString(const selvane::Text& Section, const selvane::Text& name,
                           const selvane::Text& def) const {
  const write_turn turn(m_IniName);
  return turn.allowed() && WritePrivateProfileStringW(pointer(Section), pointer(name), pointer(def), pointer(m_IniName)) != FALSE;
}

void CIniFile::WriteBool(const selvane::Text& Section, const selvane::Text& name, bool def) const {
  WriteInt(Section, name, def ? 1 : 0);
}

bool CIniFile::WriteDeviceID(const selvane::Text& Section, const selvane::Text& name,
                             const SelvaneEngine::CDeviceID& dev) const {
  ChListFormat::TDeviceID rec{};
  dev.ToEngineFormat(&rec);
  const write_turn turn(m_IniName);
  return turn.allowed() && WritePrivateProfileStructW(pointer(Section), pointer(name), &rec, sizeof rec, pointer(m_IniName)) != FALSE;
}

bool CIniFile::DeleteSection(const selvane::Text& Section) const {
  const write_turn turn(m_IniName);
  return turn.allowed() && WritePrivateProfileStringW(pointer(Section), nullptr, nullptr, pointer(m_IniName)) != FALSE;
}

}  // namespace IniFiles
