// SPDX-License-Identifier: MIT
// selvane tree list / show / export: the tree index and the trees' folders,
// with the channels they name resolved against a channel database.

#include <CLI/CLI.hpp>
#include <filesystem>

#include "channel_files.hpp"
#include "commands.hpp"
#include "formats/m3u_format.hpp"
#include "selvane/core/utf.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using ChFormat::CTreeParams;
using ChFormat::ETreeType;

const char* type_name(ETreeType type) {
  switch (type) {
    case ETreeType::Favorites: return "favorites";
    case ETreeType::Dynamic: return "dynamic";
    case ETreeType::None: return "none";
  }
  // The switch has no default case, so a value outside the named enumerators, as a damaged file
  // might hold, ends up here and still prints as a word. The two functions below work the same
  // way.
  return "unknown";
}

const char* group_name(ChFormat::EGroupType group) {
  switch (group) {
    case ChFormat::EGroupType::SatName: return "satellite";
    case ChFormat::EGroupType::NetworkName: return "network";
    case ChFormat::EGroupType::ProviderName: return "provider";
    case ChFormat::EGroupType::Tramsponder: return "transponder";
    case ChFormat::EGroupType::None: return "none";
  }
  return "unknown";
}

const char* sort_name(ChFormat::ESortType sort) {
  switch (sort) {
    case ChFormat::ESortType::Caption: return "name";
    case ChFormat::ESortType::Number: return "number";
    case ChFormat::ESortType::Type: return "kind";
    case ChFormat::ESortType::Unsort: return "none";
  }
  return "unknown";
}

// Adds up the ids of the folders, so a channel listed in two folders counts twice. A null node
// list or id list counts as zero: folders with 3 ids, no list and 2 ids give 5.
std::size_t channel_count(const CTreeParams& tree) {
  std::size_t count = 0;
  if (tree.m_Nodes)
    for (const auto& node : *tree.m_Nodes) count += node.m_IDs ? node.m_IDs->size() : 0;
  return count;
}

// Appending an empty component makes the path end in a separator: "player" becomes "player/",
// while "player/" stays as it is.
std::string directory_prefix(const std::string& dir) { return utf8_of(path_of(dir) / ""); }

// A missing index goes to fail_input, but a bad entry only gets its own line and sets exit_status,
// so the remaining trees are still listed. The text is gathered in one string and printed at the
// end.
void list_trees(const std::string& dir_or_index) {
  // With an error code, is_regular_file returns false for a path it can't examine instead of
  // throwing.
  std::error_code error;
  // The index file stands for its folder, whose trees it lists.
  const bool index_named = std::filesystem::is_regular_file(path_of(dir_or_index), error);
  std::string dir = dir_or_index;
  if (index_named) {
    const auto name = path_of(dir_or_index).filename().u16string();
    // The comparison is exact, so "CHANNELS.INI" is turned down. LoadTreeList below gets only the
    // folder, so the name of the given file has to be checked here.
    if (utf16_to_utf8(name) != "Channels.ini" && utf16_to_utf8(name) != "channels.ini")
      fail_input(dir_or_index + ": not a tree index: the player keeps its trees' names in Channels.ini");
    const auto folder = path_of(dir_or_index).parent_path();
    // A bare "Channels.ini" has an empty parent path, which becomes "."; "player/Channels.ini"
    // gives "player".
    dir = folder.empty() ? std::string(".") : utf8_of(folder);
  }
  const std::string index = index_named ? dir_or_index : utf8_of(path_of(dir) / "Channels.ini");
  if (!std::filesystem::is_regular_file(path_of(index), error)) fail_input(index + ": no tree index");
  const auto names = ChFormat::List::LoadTreeList(wide_name(directory_prefix(dir)));
  std::string out = "index " + index + ": " + std::to_string(names.size()) + " trees\n";
  for (const auto& name : names) {
    // The index is plain text anyone can edit; a name is a file in DIR, never a path elsewhere.
    if (name.find_first_of(u"/\\:") != std::u16string::npos || name == u"." || name == u"..") {
      out += utf16_to_utf8(name) + ": not a file name in " + dir + "\n";
      exit_status = exit_bad_input;
      continue;
    }
    const std::string file = utf8_of(path_of(dir) / name);
    // The check runs before the load because it can say why a file is bad, while a failed LoadTree
    // yields only a null result.
    const file_check check = check_tree_file(wide_name(file));
    out += utf16_to_utf8(name) + ": ";
    if (!check.ok()) {
      out += "does not load: " + describe(check) + "\n";
      exit_status = exit_bad_input;
      continue;
    }
    const auto tree = ChFormat::List::LoadTree(wide_name(file));
    // Passing the check is not taken as proof of a tree; the pointer is tested before m_Tree is
    // read below.
    if (!tree) {
      out += "does not load\n";
      exit_status = exit_bad_input;
      continue;
    }
    out += "\"" + utf8_text(tree->m_Tree->m_Caption) + "\", " + type_name(tree->m_Tree->m_TreeType) + ", " +
           std::to_string(tree->m_Nodes ? tree->m_Nodes->size() : 0) + " folders, " +
           std::to_string(channel_count(*tree)) + " channels\n";
  }
  print(out);
}

// Scans the list in order and returns the first channel whose id compares equal, or null if there
// is none. The pointer is borrowed from the list, so it must not outlive it. Each lookup walks the
// list again, so the cost grows with ids times channels.
const SelvaneEngine::CChannel* find_channel(const ChFormat::ChannelList& channels, const SelvaneEngine::CChannelID& id) {
  for (const auto& channel : channels)
    if (channel->m_ID.CompareID(id) == 0) return channel.get();
  return nullptr;
}

struct show_options {
  std::string file;
  // Left empty, show_tree prints the bare ids; for export the option is required.
  std::string channels;
  bool m3u = false;
  bool rtp = false;
};

void show_tree(const show_options& options) {
  const auto tree = load_tree(options.file);
  const ChFormat::ChannelList channels = options.channels.empty() ? ChFormat::ChannelList{} : load_channels(options.channels);
  const auto& t = *tree->m_Tree;
  std::string out = "tree \"" + utf8_text(t.m_Caption) + "\" (" + type_name(t.m_TreeType) + ")\n";
  // The std::string around the first literal is needed, since two plain literals can't be joined
  // with +.
  out += std::string("shows:") + (t.m_bTV ? " tv" : "") + (t.m_bRadio ? " radio" : "") + (t.m_bOther ? " other" : "") +
         "; grouped by " + group_name(t.m_GroupType) + ", sorted by " + sort_name(t.m_SortType) + "\n";
  if (t.m_DynamicListFilterItems)
    for (const auto& filter : *t.m_DynamicListFilterItems)
      out += "filter: position " + std::to_string(filter.m_Position) + ", lnb " + std::to_string(filter.m_Lnb) +
             ", device type " + std::to_string(static_cast<int>(filter.m_DeviceID.m_Type)) + "\n";
  std::size_t unmatched = 0;
  if (tree->m_Nodes) {
    for (const auto& node : *tree->m_Nodes) {
      // A folder without an id list counts as 0, which also keeps the loop below from
      // dereferencing null.
      const std::size_t ids = node.m_IDs ? node.m_IDs->size() : 0;
      out += "folder \"" + utf8_text(node.m_Caption) + "\" (" + std::to_string(ids) + " channels)\n";
      for (std::size_t i = 0; i < ids; ++i) {
        const auto& id = (*node.m_IDs)[i];
        out += "  " + utf16_to_utf8(id.GetAsString());
        // Tests the option and not the list, so a database that loads with no channels still marks
        // each id as unmatched.
        if (!options.channels.empty()) {
          const auto* channel = find_channel(channels, id);
          if (channel) {
            out += "  " + utf8_text(channel->m_Caption);
          } else {
            out += "  ! no such channel";
            ++unmatched;
          }
        }
        out += "\n";
      }
    }
  }
  print(out);
  // The count can rise only when --channels was given, so database_file never gets an empty path
  // here.
  if (unmatched > 0) note(std::to_string(unmatched) + " ids match no channel of " + database_file(options.channels));
}

// Flattens the folders into one list in tree order, each entry carrying its folder's caption as
// the group. A channel in two folders gives two entries.
void export_tree(const show_options& options) {
  const auto tree = load_tree(options.file);
  const ChFormat::ChannelList channels = load_channels(options.channels);
  std::vector<m3u_entry> entries;
  std::size_t unmatched = 0;
  if (tree->m_Nodes)
    for (const auto& node : *tree->m_Nodes)
      if (node.m_IDs)
        for (const auto& id : *node.m_IDs) {
          if (const auto* channel = find_channel(channels, id)) {
            // The entry holds a pointer into channels, which must therefore stay alive until
            // write_m3u_entries has run.
            entries.push_back({channel, utf8_text(node.m_Caption)});
          } else {
            ++unmatched;
          }
        }
  // Kept apart from unmatched: those ids never reach the writer, while this counts matched
  // channels that the writer skips.
  std::size_t left_out = 0;
  text_sink playlist;
  write_m3u_entries(entries, options.rtp, left_out, playlist);
  print(playlist.text());
  if (unmatched > 0) note(std::to_string(unmatched) + " ids match no channel and are left out");
  if (left_out > 0) note(std::to_string(left_out) + " channels have no multicast group and no M3U entry");
}

}  // namespace

// The options are bound by reference and filled when the command line is parsed, after this
// function has returned. Each callback captures its shared_ptr by value, which keeps the storage
// alive until then.
void add_tree_commands(CLI::App& tree) {
  auto dir = std::make_shared<std::string>();
  auto* list_command = tree.add_subcommand("list", "the tree index (Channels.ini) and each tree's summary");
  list_command->add_option("DIR", *dir, "the directory with Channels.ini and the tree files, or Channels.ini itself")
      ->required();
  list_command->footer("Each name of the index is a tree file in DIR.\nExample:\n  selvane tree list ~/player/\n"
                       "  index ~/player/Channels.ini: 1 trees\n  Favourites.tree: \"My channels\", favorites, 2 folders, 5 channels");
  list_command->callback([dir] { list_trees(*dir); });

  auto show = std::make_shared<show_options>();
  auto* show_command = tree.add_subcommand("show", "a tree's settings and folders with their channel ids");
  show_command->add_option("FILE", show->file, "a channel tree file")->required();
  show_command->add_option("--channels", show->channels, "resolve the ids against this Channels.dat (DIR|FILE)");
  show_command->footer("Example:\n  selvane tree show ~/player/Favourites.tree --channels ~/player/");
  show_command->callback([show] { show_tree(*show); });

  // A separate object from the one for show, so the two commands don't write into each other's
  // options.
  auto exported = std::make_shared<show_options>();
  auto* export_command = tree.add_subcommand("export", "a tree as an M3U playlist, folders as group-title");
  export_command->add_option("FILE", exported->file, "a channel tree file")->required();
  export_command->add_option("--channels", exported->channels, "the Channels.dat (DIR|FILE) the ids name")
      ->required();
  // M3U is the one format; the flag stays for the scripts that name it.
  export_command->add_flag("--m3u", exported->m3u, "extended M3U on stdout (the default and only format)");
  export_command->add_flag("--rtp", exported->rtp, "rtp://@ URLs instead of udp://@");
  export_command->footer("Example:\n  selvane tree export ~/player/Favourites.tree --channels ~/player/ > favourites.m3u");
  export_command->callback([exported] { export_tree(*exported); });
}

}  // namespace selvane::tool
