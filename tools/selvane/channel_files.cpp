// SPDX-License-Identifier: MIT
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

// "channel 4 [name]", the name as the record would hold it.
std::string record_place(std::size_t index, const SelvaneEngine::CChannel& c) {
  // The index counts from zero, so the first channel of a list reads as "channel 0".
  std::u16string name = c.m_Caption.value_or(u"");
  std::string place = "channel ";
  place.append(n(index)).append(" [");
  // The cut at a zero comes before the length test: a 70-unit name with a zero at position 5 shows
  // its first 5 units and no dots.
  if (const std::size_t zero = name.find(u'\0'); zero != std::u16string::npos) name.resize(zero);
  // 63 units is also the room report_unsaved allows a name. A name of 63 is shown whole, one of 64
  // as its first 63 units and "...".
  if (name.size() > 63) {
    name.resize(63);
    place.append(utf16_to_utf8(name)).append("...");
  } else {
    place.append(utf16_to_utf8(name));
  }
  return place.append("]");
}

// Adds at most one loss per text. The zero test goes first, so a text that is both too long and
// holds a zero counts only under the zero kind. `room` is in UTF-16 units, and a text of exactly
// `room` units passes.
void report_text(const selvane::Text& text, std::size_t room, const char* cut_kind, const char* field,
                 const std::string& place, loss_report& losses) {
  if (!text) return;
  if (text->find(u'\0') != std::u16string::npos) {
    losses.add("texts cut at a zero character, the record ends a text there", place + " " + field);
  } else if (text->size() > room) {
    losses.add(cut_kind, place + " " + field + " " + utf16_to_utf8(*text));
  }
}

}  // namespace

std::string database_file(const std::string& dir_or_file) {
  // With an error_code, is_directory answers false where it would otherwise throw, so a path that
  // cannot be looked up is taken as a file name.
  std::error_code error;
  // A name that ends in a separator is a folder too, existing or not.
  const bool folder_name = !dir_or_file.empty() && (dir_or_file.back() == '/' || dir_or_file.back() == '\\');
  // "new/" becomes "new/Channels.dat" even before the folder exists, while "new" does so only once
  // it is a directory.
  if (folder_name || std::filesystem::is_directory(path_of(dir_or_file), error))
    return utf8_of(path_of(dir_or_file) / "Channels.dat");
  return dir_or_file;
}

// `found` carries something different for each fault: the magic, the version, the data offset, a
// record's length, the filter count or a folder's number of ids. A message can therefore read only
// the fields that belong to its own case.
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
      // Printed as signed, so a length of -1 reads as -1; through n() it would read as
      // 18446744073709551615.
      return "record " + n(c.index) + " at offset " + n(c.offset) + " has length " +
             std::to_string(static_cast<std::int64_t>(c.found)) + ", below 884";
    case file_fault::record_outside:
      return "record " + n(c.index) + " at offset " + n(c.offset) + " runs past the end of the data (" +
             n(c.count) + " records counted)";
    case file_fault::filters:
      // Signed for the same reason as the record length: a negative count has to show as one.
      return "the filter count " + std::to_string(static_cast<std::int64_t>(c.found)) +
             " does not fit before the folders";
    case file_fault::folder_outside:
      return "folder " + n(c.index) + " at offset " + n(c.offset) + " runs past the end of the file (" +
             n(c.count) + " folders counted)";
    case file_fault::ids_outside:
      return "the " + n(c.found) + " ids of folder " + n(c.index) + " at offset " + n(c.offset) +
             " run past the end of the file";
  }
  // Reached only by a value that none of the cases names, since each of them returns.
  return "unknown fault";
}

std::string describe_tree_file(const std::string& file, const file_check& check) {
  std::string why = describe(check);
  if (check.fault == file_fault::magic) {
    // The hint needs the whole check to pass as the other kind, so a damaged channel database
    // given as a tree gets the plain magic message.
    const file_check other = check_channel_database(wide_name(file));
    if (other.ok()) why.append("; it is a channel database of ").append(n(other.count)).append(" channels (selvane channels ...)");
  } else if (check.fault == file_fault::missing) {
    const auto folder = path_of(file).parent_path();
    std::error_code error;
    // The index is read only when it is there as a regular file; otherwise the answer stays
    // "missing file" alone.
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
  // The second check reads the file again, and && keeps that to the wrong-magic case.
  if (check.fault == file_fault::magic && check_tree_file(wide_name(file)).ok())
    why.append("; it is a channel tree (selvane tree ...)");
  return why;
}

ChFormat::ChannelList load_channels(const std::string& dir_or_file) {
  const std::string file = database_file(dir_or_file);
  const file_check check = check_channel_database(wide_name(file));
  if (!check.ok()) fail_input(file + ": does not load: " + describe_database_file(file, check));
  auto channels = load_channel_database(wide_name(file));
  // The check has passed by now, so this catches a file that changed in between or that the loader
  // alone refuses, and there is no reason to give. The dereference below relies on fail_input not
  // returning.
  if (!channels) fail_input(file + ": does not load");
  // The list sits inside `channels`, so without the move the return would copy it.
  return std::move(*channels);
}

// Takes the path as it is: unlike load_channels, it does not turn a directory into a file inside
// it.
std::shared_ptr<ChFormat::CTreeParams> load_tree(const std::string& file) {
  const file_check check = check_tree_file(wide_name(file));
  if (!check.ok()) fail_input(file + ": does not load: " + describe_tree_file(file, check));
  auto tree = ChFormat::List::LoadTree(wide_name(file));
  if (!tree) fail_input(file + ": does not load");
  return tree;
}

void report_unsaved(const ChFormat::ChannelList& channels, loss_report& losses) {
  // The limit comes from the record type, but the message below spells out 40 and "the 40th", so a
  // change of one needs the other.
  constexpr std::size_t stream_slots = ChListFormat::TChannelInfoStruct::stream_slots;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const SelvaneEngine::CChannel& c = *channels[i];
    const std::string place = record_place(i, c);
    report_text(c.m_Caption, 63, "names cut to 63 characters", "name", place, losses);
    // A text format's reader gives the name as the service label too: its
    // cut copy loses nothing the name does not keep whole.
    const bool copy_of_name = c.m_ServiceLabel == c.m_Caption && c.m_Caption && c.m_Caption->size() <= 63 &&
                              c.m_Caption->find(u'\0') == std::u16string::npos;
    // A 50-character label equal to the name is not reported, but a different 50-character label
    // is. When both are the same 70 characters, the name and the label are each reported.
    if (!copy_of_name)
      report_text(c.m_ServiceLabel, 31, "service labels cut to 31 characters", "service label", place, losses);
    report_text(c.m_ProviderLabel, 31, "providers cut to 31 characters", "provider", place, losses);
    report_text(c.m_NetworkName, 31, "network names cut to 31 characters", "network", place, losses);
    if (c.m_LngStreams && c.m_LngStreams->size() > stream_slots)
      losses.add("streams after the 40th not kept, a record holds 40",
                 place + " " + n(c.m_LngStreams->size()) + " streams");
    // The low 16 bits turn 70000 into 4464 and -1 into 65535.
    if (c.m_Port < 0 || c.m_Port > 0xFFFF)
      losses.add("ports beyond 65535 cut to their low 16 bits", place + " " + std::to_string(c.m_Port));
  }
}

// Does not look for losses itself: a caller that must not lose values runs report_unsaved first.
void save_channels(const std::string& dir_or_file, const ChFormat::ChannelList& channels) {
  const std::string file = database_file(dir_or_file);
  // Comes before the save so that the target may lie in a folder that does not exist yet.
  make_folder_of(file);
  if (!save_channel_database(wide_name(file), channels)) fail_input(file + ": cannot be written: " + last_error_text());
}

std::string database_bytes(const ChFormat::ChannelList& channels) {
  auto bytes = channel_database_bytes(channels);
  if (!bytes) fail_input("the channel database cannot be made: more channels than it counts");
  return std::move(*bytes);
}

std::optional<std::uint64_t> layout_difference(const std::string& dir_or_file, const ChFormat::ChannelList& channels) {
  const std::string original = read_file(database_file(dir_or_file));
  const std::string saved = database_bytes(channels);
  if (saved == original) return std::nullopt;
  // The bytes differ here, but one side may just be longer. The search stops at the shorter end,
  // so 2672 bytes against the same first 2671 gives 2671.
  const auto mismatch = std::mismatch(original.begin(), original.end(), saved.begin(), saved.end());
  return static_cast<std::uint64_t>(mismatch.first - original.begin());
}

// Both names go through database_file, so "player/" and "player/Channels.dat" are the same.
// weakly_canonical accepts a path whose last parts do not exist, which lets an output be compared
// before it is written.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto left = std::filesystem::weakly_canonical(path_of(database_file(a)), error);
  // Tested before the second call, which clears `error` when it succeeds and would hide this
  // failure. A path that cannot be resolved counts as different.
  if (error) return false;
  const auto right = std::filesystem::weakly_canonical(path_of(database_file(b)), error);
  return !error && left == right;
}

}  // namespace selvane::tool
