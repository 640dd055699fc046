// SPDX-License-Identifier: MIT
#include "formats/format_table.hpp"

#include <filesystem>

#include "formats/tuning.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

// Finds a channel list format by its name or by the look of a file path, walking one fixed table
// in order and returning a pointer into it, or null.
bool ends_with_folded(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  return same_folded(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

const std::vector<channel_format>& channel_formats() {
  // Filled on the first call rather than at load, because the rows are defined in other source
  // files and the order in which those are initialised is not fixed.
  static const std::vector<channel_format> formats = {dat_format, json_format, m3u_format, dvbv5_format, vdr_format, zap_format,
                                                      zap_dvbv5_format};
  return formats;
}

const channel_format* format_named(std::string_view name) {
  for (const auto& format : channel_formats())
    if (same_folded(format.name, name)) return &format;
  return nullptr;
}

const channel_format* format_of_file(const std::string& file) {
  std::error_code error;
  // A trailing slash or backslash marks a directory even where none exists yet. The error_code
  // form makes a path that cannot be examined count as no directory instead of throwing.
  const bool folder_name = !file.empty() && (file.back() == '/' || file.back() == '\\');
  if (folder_name || std::filesystem::is_directory(path_of(file), error)) return format_named("dat");
  for (const auto& format : channel_formats())
    for (const auto suffix : format.suffixes)
      if (ends_with_folded(file, suffix)) return &format;
  return nullptr;
}

}  // namespace selvane::tool
