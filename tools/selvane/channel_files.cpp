#include "channel_files.hpp"

#include <algorithm>
#include <filesystem>

#include "selvane/core/utf.hpp"
#include "selvane/storage/channel_database.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

std::string hex(std::uint64_t value) { return "0x" + hex_digits(value); }

std::string n(std::uint64_t value) { return std::to_string(value); }

}  // namespace

std::string database_file(const std::string& dir_or_file) {
  std::error_code error;
  // A name that ends in a separator is a folder too, existing or not.
  const bool folder_name = !dir_or_file.empty() && (dir_or_file.back() == '/' || dir_or_file.back() == '\\');
  if (folder_name || std::filesystem::is_directory(path_of(dir_or_file), error))
    return utf8_of(path_of(dir_or_file) / "Channels.dat");
  return dir_or_file;
}

std::string describe(const file_check& c) {
  switch (c.fault) {
    case file_fault::none: return "loads";
    case file_fault::missing: return "missing file";
    case file_fault::unreadable: return "cannot be opened or read";
    case file_fault::short_header: return "short header: the file has " + n(c.actual_size) + " bytes";
    case file_fault::magic: return "wrong magic " + hex(c.found) + ", expected " + hex(c.expected);
    case file_fault::file_size:
      return "file size mismatch: the header says " + n(c.stated) + " bytes, the file has " + n(c.actual_size);
    case file_fault::format_version:
      return "format version " + n(c.found) + " is not accepted (newest " + n(c.expected) + ")";
    case file_fault::data_offset: return "the data would start at " + n(c.found) + ", outside the file";
    case file_fault::record_length:
      return "record " + n(c.index) + " at offset " + n(c.offset) + " has length " +
             std::to_string(static_cast<std::int64_t>(c.found)) + ", below 884";
    case file_fault::record_outside:
      return "record " + n(c.index) + " at offset " + n(c.offset) + " runs past the end of the data (" +
             n(c.count) + " records counted)";
    case file_fault::filters:
      return "the filter count " + std::to_string(static_cast<std::int64_t>(c.found)) +
             " does not fit before the folders";
    case file_fault::folder_outside:
      return "folder " + n(c.index) + " at offset " + n(c.offset) + " runs past the end of the file (" +
             n(c.count) + " folders counted)";
    case file_fault::ids_outside:
      return "the " + n(c.found) + " ids of folder " + n(c.index) + " at offset " + n(c.offset) +
             " run past the end of the file";
  }
  return "unknown fault";
}

std::string describe_tree_file(const std::string& file, const file_check& check) {
  std::string why = describe(check);
  if (check.fault == file_fault::magic) {
    const file_check other = check_channel_database(wide_name(file));
    if (other.ok()) why.append("; it is a channel database of ").append(n(other.count)).append(" channels (selvane channels ...)");
  } else if (check.fault == file_fault::missing) {
    const auto folder = path_of(file).parent_path();
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / "Channels.ini", error)) {
      std::string names;
      for (const auto& name : ChFormat::List::LoadTreeList(wide_name(utf8_of(folder / ""))))
        names.append(names.empty() ? "" : ", ").append(utf16_to_utf8(name));
      if (!names.empty()) why.append("; the index beside it names: ").append(names);
    }
  }
  return why;
}

std::string describe_database_file(const std::string& file, const file_check& check) {
  std::string why = describe(check);
  if (check.fault == file_fault::magic && check_tree_file(wide_name(file)).ok())
    why.append("; it is a channel tree (selvane tree ...)");
  return why;
}

ChFormat::ChannelList load_channels(const std::string& dir_or_file) {
  const std::string file = database_file(dir_or_file);
  const file_check check = check_channel_database(wide_name(file));
  if (!check.ok()) fail_input(file + ": does not load: " + describe_database_file(file, check));
  auto channels = load_channel_database(wide_name(file));
  if (!channels) fail_input(file + ": does not load");
  return std::move(*channels);
}

std::shared_ptr<ChFormat::CTreeParams> load_tree(const std::string& file) {
  const file_check check = check_tree_file(wide_name(file));
  if (!check.ok()) fail_input(file + ": does not load: " + describe_tree_file(file, check));
  auto tree = ChFormat::List::LoadTree(wide_name(file));
  if (!tree) fail_input(file + ": does not load");
  return tree;
}

void save_channels(const std::string& dir_or_file, const ChFormat::ChannelList& channels) {
  const std::string file = database_file(dir_or_file);
  make_folder_of(file);
  if (!save_channel_database(wide_name(file), channels)) fail_input(file + ": cannot be written: " + last_error_text());
}

std::string database_bytes(const ChFormat::ChannelList& channels) {
  // Saved in a scratch folder, never beside an input, whose folder may be
  // read-only or watched by the player.
  const scratch_directory scratch;
  const std::string file = scratch.file("Channels.dat");
  if (!save_channel_database(wide_name(file), channels)) fail_input("the channel database cannot be made: " + last_error_text());
  return read_file(file);
}

std::optional<std::uint64_t> layout_difference(const std::string& dir_or_file, const ChFormat::ChannelList& channels) {
  const std::string original = read_file(database_file(dir_or_file));
  const std::string saved = database_bytes(channels);
  if (saved == original) return std::nullopt;
  const auto mismatch = std::mismatch(original.begin(), original.end(), saved.begin(), saved.end());
  return static_cast<std::uint64_t>(mismatch.first - original.begin());
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto left = std::filesystem::weakly_canonical(path_of(database_file(a)), error);
  if (error) return false;
  const auto right = std::filesystem::weakly_canonical(path_of(database_file(b)), error);
  return !error && left == right;
}

}  // namespace selvane::tool
