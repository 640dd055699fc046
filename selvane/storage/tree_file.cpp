// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include "selvane/platform/file_replace.hpp"
#include "selvane/storage/file_io.hpp"
#include "selvane/storage/file_rules.hpp"
#include "selvane/storage/list.hpp"

namespace ChFormat {
namespace {

using ChListFormat::CTmpChannelTreeNodeListFileHeader;
using ChListFormat::TChannelIdEx2;
using ChListFormat::TChannelTreeFileHeader;
using ChListFormat::TChannelTreeFolder;
using ChListFormat::TDynamicListFilterItem;
namespace detail = selvane::detail;

using selvane::detail::tree_magic;
constexpr std::uint32_t written_version = selvane::detail::newest_tree_version;
constexpr std::uint32_t full_header = sizeof(TChannelTreeFileHeader);
constexpr std::uint32_t folder_size = sizeof(TChannelTreeFolder);
constexpr std::uint32_t filter_size = sizeof(TDynamicListFilterItem);
constexpr std::size_t id_size = sizeof(TChannelIdEx2);
constexpr std::size_t short_id_size = selvane::detail::short_tree_id_size;
constexpr std::size_t max_filters = 32767;
// The staging buffer of a folder's ids is at least this large, so folders
// of the usual size never make it grow.
constexpr std::size_t staging_size = 200'000;

std::u16string last_component(const std::u16string& name) {
  const std::size_t last = name.find_last_of(u"\\/:");
  return last == std::u16string::npos ? name : name.substr(last + 1);
}

std::int32_t flag(bool value) { return value ? 1 : 0; }

// A caption as it is stored: at most 63 units, and a character outside the
// basic plane is kept whole or not at all.
constexpr std::size_t caption_units = 63;

std::u16string_view stored_caption(const selvane::Text& text) {
  if (!text) return {};
  return std::u16string_view(*text).substr(0, selvane::packed::cut_length(*text, caption_units));
}

using SelvaneEngine::CChannelID;

// Walks packed ids laid one after another and yields a pointer to each, so
// a folder's array is made in one pass over its new storage: each slot is
// built once, in place, by CChannelID's constructor from the packed id. It
// has what the array's constructor uses: its distance in one step, a walk.
class packed_ids {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = CChannelID;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = const TChannelIdEx2*;

  packed_ids() = default;
  explicit packed_ids(const std::uint8_t* at) : at_(at) {}

  reference operator*() const { return reinterpret_cast<const TChannelIdEx2*>(at_); }
  packed_ids& operator++() {
    at_ += id_size;
    return *this;
  }
  packed_ids operator++(int) {
    const packed_ids before = *this;
    at_ += id_size;
    return before;
  }
  friend difference_type operator-(const packed_ids& a, const packed_ids& b) {
    return (a.at_ - b.at_) / static_cast<difference_type>(id_size);
  }
  friend bool operator==(const packed_ids&, const packed_ids&) = default;

 private:
  const std::uint8_t* at_ = nullptr;
};

// A new array of the `count` whole packed ids at `bytes`.
std::shared_ptr<CTreeNode::IdArray> ids_of(const std::uint8_t* bytes, std::uint32_t count) {
  return std::make_shared<CTreeNode::IdArray>(packed_ids(bytes), packed_ids(bytes + id_size * count));
}

// A new array of the `count` ids of the short form (without the multicast
// group) at `bytes`: spread to whole packed ids in `staging` (kept from
// folder to folder), the missing group zero, then made as the whole ones.
std::shared_ptr<CTreeNode::IdArray> short_ids_of(const std::uint8_t* bytes, std::uint32_t count,
                                                 std::vector<std::uint8_t>& staging) {
  if (staging.size() < id_size * count) staging.resize(id_size * count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(staging.data() + i * id_size, bytes + i * short_id_size, short_id_size);
    std::memset(staging.data() + i * id_size + short_id_size, 0, id_size - short_id_size);
  }
  return ids_of(staging.data(), count);
}

}  // namespace

std::shared_ptr<CTreeParams> List::LoadTree(const selvane::Text& file_name) {
  const std::u16string name = file_name.value_or(u"");
  auto params = std::make_shared<CTreeParams>();
  CTree& tree = *params->m_Tree;

  const detail::file_handle file(detail::open_for_loading(name));
  if (!file.valid()) return nullptr;
  CTmpChannelTreeNodeListFileHeader check{};
  if (!detail::read_exactly(file.get(), &check, sizeof check)) return nullptr;
  const auto size = detail::file_size(file.get());
  selvane::file_check rules;
  if (!size || !detail::tree_prefix_loads(check, *size, rules)) return nullptr;

  tree.m_FileName = last_component(name);
  tree.m_bRequestForDelete = check.bRequestForDelete != 0;
  tree.m_TreeType = static_cast<ETreeType>(check.TreeType);
  tree.m_bTV = check.bTV != 0;
  tree.m_bRadio = check.bRadio != 0;
  tree.m_bOther = check.bOther != 0;

  // Older, shorter headers lack the later fields, which then read as zero.
  TChannelTreeFileHeader header{};
  const std::uint32_t header_read = detail::tree_header_read(check);
  if (!detail::seek_to(file.get(), 0) || !detail::read_exactly(file.get(), &header, header_read)) return nullptr;
  tree.m_Caption = header.Caption.read();
  tree.m_GroupType = static_cast<EGroupType>(header.GroupType);
  tree.m_SortType = static_cast<ESortType>(header.SortType);
  tree.m_bShowChannelNumber = header.bShowChannelNumber != 0;
  tree.m_bLocalNumber = header.bLocalNumber != 0;

  if (!detail::tree_filters_load(header, check.HeaderSize, rules)) return nullptr;
  const auto filter_count = static_cast<std::uint32_t>(header.FilterCount);
  std::vector<TDynamicListFilterItem> filter_records(filter_count);
  if (filter_count > 0 && !detail::read_exactly(file.get(), filter_records.data(), filter_count * filter_size))
    return nullptr;
  tree.m_DynamicListFilterItems = std::make_shared<CTree::FilterArray>();
  tree.m_DynamicListFilterItems->reserve(filter_count);
  for (const TDynamicListFilterItem& record : filter_records) {
    CDynamicListFilterItem item;
    item.m_Position = record.Position;
    item.m_Lnb = record.LNB;
    item.m_DeviceID.FromEngineFormat(&record.DeviceID);
    tree.m_DynamicListFilterItems->push_back(item);
  }

  // All folders with their ids: one read into one buffer, then every
  // folder and id is taken from there.
  const std::size_t data_size = check.FileSize - check.HeaderSize;
  // A count that cannot fit is refused before its folders are made; the
  // walk below would refuse it as well, at the folder that runs out.
  if (check.FolderCount > data_size / folder_size) return nullptr;
  if (check.FolderCount == 0) return params;
  const auto data = std::make_unique_for_overwrite<std::uint8_t[]>(data_size);
  if (!detail::seek_to(file.get(), check.HeaderSize) || !detail::read_exactly(file.get(), data.get(), data_size))
    return nullptr;

  // Every folder and id must lie inside the data; counts are checked
  // against the room left before anything is made of them.
  const bool whole_ids = detail::stored_tree_id_size(check.FormatVersion) == id_size;
  params->m_Nodes = std::make_shared<CTreeParams::NodeArray>(check.FolderCount);
  std::vector<std::uint8_t> staging;
  CTreeParams::NodeArray& nodes = *params->m_Nodes;
  if (!detail::walk_tree_folders(data.get(), data_size, check.FolderCount, check.FormatVersion, check.HeaderSize, rules,
                                 [&](std::uint32_t index, const TChannelTreeFolder& folder, const std::uint8_t* first,
                                     std::uint32_t ids) {
                                   CTreeNode& node = nodes[index];
                                   node.m_Caption = folder.Caption.read();
                                   node.m_IDs = whole_ids ? ids_of(first, ids) : short_ids_of(first, ids, staging);
                                 }))
    return nullptr;
  return params;
}

bool List::SaveTree(const selvane::Text& file_name, const CTreeParams& params) {
  if (!params.m_Tree) return false;
  CTree& tree = *params.m_Tree;
  const std::size_t filters = tree.m_DynamicListFilterItems ? tree.m_DynamicListFilterItems->size() : 0;
  if (filters > max_filters) return false;
  if (tree.m_Caption && tree.m_Caption->size() > caption_units)
    tree.m_Caption = std::u16string(stored_caption(tree.m_Caption));

  TChannelTreeFileHeader header{};
  header.Magic = tree_magic;
  header.FormatVersion = written_version;
  header.FolderCount = params.m_Nodes ? static_cast<std::uint32_t>(params.m_Nodes->size()) : 0;
  header.HeaderSize = full_header + filter_size * static_cast<std::uint32_t>(filters);
  header.bRequestForDelete = flag(tree.m_bRequestForDelete);
  header.TreeType = static_cast<std::int32_t>(tree.m_TreeType);
  header.bTV = flag(tree.m_bTV);
  header.bRadio = flag(tree.m_bRadio);
  header.bOther = flag(tree.m_bOther);
  header.Caption.write(stored_caption(tree.m_Caption));
  header.SortType = static_cast<std::int32_t>(tree.m_SortType);
  header.GroupType = static_cast<std::int32_t>(tree.m_GroupType);
  header.bShowChannelNumber = flag(tree.m_bShowChannelNumber);
  header.bLocalNumber = flag(tree.m_bLocalNumber);
  header.FilterCount = static_cast<std::int16_t>(filters);

  std::vector<TDynamicListFilterItem> filter_records(filters);
  for (std::size_t i = 0; i < filters; ++i) {
    const CDynamicListFilterItem& item = (*tree.m_DynamicListFilterItems)[i];
    filter_records[i].Position = static_cast<std::int16_t>(item.m_Position & 0xFFFF);
    filter_records[i].LNB = static_cast<std::uint8_t>(item.m_Lnb & 0xFF);
    item.m_DeviceID.ToEngineFormat(&filter_records[i].DeviceID);
  }

  std::size_t largest_folder = 0;
  if (params.m_Nodes)
    for (const CTreeNode& node : *params.m_Nodes)
      largest_folder = std::max(largest_folder, node.m_IDs ? node.m_IDs->size() : 0);
  // One buffer for every folder, large enough for the largest: no id of a
  // big folder is dropped.
  std::vector<TChannelIdEx2> staging(std::max(largest_folder, staging_size / id_size));

  return selvane::platform::replace_file(file_name.value_or(u""), [&](HANDLE file) {
    std::uint64_t written = 0;
    const auto put = [&](const void* bytes, std::size_t count) {
      written += count;
      return detail::write_all(file, bytes, count);
    };
    if (!put(&header, sizeof header)) return false;
    if (filters > 0 && !put(filter_records.data(), filters * filter_size)) return false;
    if (params.m_Nodes) {
      for (const CTreeNode& node : *params.m_Nodes) {
        const std::size_t ids = node.m_IDs ? node.m_IDs->size() : 0;
        TChannelTreeFolder folder{};
        folder.IdCount = static_cast<std::uint32_t>(ids);
        folder.FolderSize = folder_size + static_cast<std::uint32_t>(id_size * ids);
        folder.Caption.write(stored_caption(node.m_Caption));
        if (!put(&folder, sizeof folder)) return false;
        for (std::size_t i = 0; i < ids; ++i) (*node.m_IDs)[i].ToEngineFormat(&staging[i]);
        if (ids > 0 && !put(staging.data(), ids * id_size)) return false;
      }
    }
    // The true size goes in last, so a file cut short fails the size check.
    if (written > 0xFFFFFFFFu) return false;
    header.FileSize = static_cast<std::uint32_t>(written);
    return detail::seek_to(file, 0) && detail::write_all(file, &header, sizeof header);
  });
}

}  // namespace ChFormat
