// SPDX-License-Identifier: MIT
// The folder the tour keeps its files in: whether it may, and the mark the
// tour leaves there.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "selvane/platform/file_replace.hpp"
#include "selvane/platform/win32api.hpp"
#include "tools/selvane/demo.hpp"

namespace selvane::tool {
namespace {

// What the tour writes in its folder, each replaced whole: a player's own
// files of these names are lost to it.
constexpr std::array<const char*, 4> tour_files = {"Channels.dat", "Channels.ini", "Favourites.tree", "guide.xml"};

std::string utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Whether anything stands at `path`, a dangling link included.
bool present(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Why the tour may not keep its files in `dir`, or nothing when it may.
std::optional<std::string> tour_folder_refusal(const std::filesystem::path& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error) || present(dir / tour_marker)) return std::nullopt;
  for (const char* name : tour_files)
    if (present(dir / name))
      return utf8(dir) + " holds " + name + " and is not a folder of selvane demo's tour: the tour would replace "
             "it. Nothing there is changed; --dir names a new or empty folder for the tour";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> prepare_tour_folder(const std::filesystem::path& dir) {
  if (auto refusal = tour_folder_refusal(dir)) return refusal;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return "cannot create " + utf8(dir) + ": " + error.message();
  // Made exclusively, never through a link planted at its name; one that
  // is there already is left as it is.
  const HANDLE marker = CreateFileW(platform::wide((dir / tour_marker).u16string()), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) {
    constexpr std::string_view mark = "a folder of selvane demo's tour\n";
    (void)platform::write_all(marker, mark.data(), mark.size());
    CloseHandle(marker);
  }
  return std::nullopt;
}

}  // namespace selvane::tool
