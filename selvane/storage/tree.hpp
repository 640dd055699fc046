// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Channel trees: named views of the channels, as favourites folders of
/// channel ids or as dynamic filters, with their display settings, and the
/// records of their files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "selvane/core/packed.hpp"
#include "selvane/core/text.hpp"
#include "selvane/model/channel_id.hpp"
#include "selvane/model/device_id.hpp"

// X11's <X11/X.h> makes None a macro; these names are the product's own.
#pragma push_macro("None")
#undef None

namespace ChListFormat {

#pragma pack(push, 1)
/// The tree file's header, 2190 bytes. Flags are 32-bit 1 or 0, read as true
/// when not zero.
struct TChannelTreeFileHeader {
  std::uint32_t Magic;          ///< offset 0: 0x42DFBC3A (bytes 3A BC DF 42 in the file)
  std::uint32_t FormatVersion;  ///< offset 4: written as 107; 0 to 107 load
  std::uint32_t HeaderSize;     ///< offset 8: 2190 + 16 x FilterCount: where the folders start
  std::uint32_t FileSize;       ///< offset 12: the whole file in bytes; 0 until a save completes
  std::uint32_t FolderCount;    ///< offset 16: the number of folders
  std::int32_t bRequestForDelete;  ///< offset 20: CTree::m_bRequestForDelete
  std::int32_t TreeType;        ///< offset 24: CTree::m_TreeType, an ETreeType number
  std::int32_t bTV;             ///< offset 28: CTree::m_bTV
  std::int32_t bRadio;          ///< offset 32: CTree::m_bRadio
  std::int32_t bOther;          ///< offset 36: CTree::m_bOther
  selvane::packed::wide_text<64> Caption;  ///< offset 40: CTree::m_Caption, zero-terminated, at most 63 characters
  std::uint8_t Reserved[2000];  ///< offset 168: written as zero, not read
  std::uint32_t Reserved2;      ///< offset 2168: written as zero, not read
  std::int32_t SortType;        ///< offset 2172: CTree::m_SortType, an ESortType number
  std::int32_t GroupType;       ///< offset 2176: CTree::m_GroupType, an EGroupType number
  std::int32_t bShowChannelNumber;  ///< offset 2180: CTree::m_bShowChannelNumber
  std::int32_t bLocalNumber;    ///< offset 2184: CTree::m_bLocalNumber
  std::int16_t FilterCount;     ///< offset 2188: the number of TDynamicListFilterItem records after the header
};

/// The first 56 bytes of the header, which a file is checked by before
/// anything else is read.
struct CTmpChannelTreeNodeListFileHeader {
  /// The fields of TChannelTreeFileHeader at the same offsets (0 to 36);
  /// `Caption` holds only the caption's first 8 code units.
  ///@{
  std::uint32_t Magic;
  std::uint32_t FormatVersion;
  std::uint32_t HeaderSize;
  std::uint32_t FileSize;
  std::uint32_t FolderCount;
  std::int32_t bRequestForDelete;
  std::int32_t TreeType;
  std::int32_t bTV;
  std::int32_t bRadio;
  std::int32_t bOther;
  selvane::packed::wide_text<8> Caption;
  ///@}
};

/// One filter of a dynamic tree, 16 bytes.
struct TDynamicListFilterItem {
  std::int16_t Position;  ///< offset 0: low 16 bits of the position; read sign-extended
  std::uint8_t LNB;       ///< offset 2: low 8 bits of the LNB number; read as 0 to 255
  TDeviceID DeviceID;     ///< offset 3: the device, 13 bytes
};

/// One folder record, 136 bytes, followed in the file by its ids.
struct TChannelTreeFolder {
  std::uint32_t FolderSize;  ///< offset 0: 136 + 33 x IdCount; not read
  selvane::packed::wide_text<64> Caption;  ///< offset 4: the folder's name, zero-terminated, at most 63 characters
  std::uint32_t IdCount;     ///< offset 132: the number of channel ids that follow (33 bytes each, 29 before version 107)
};
#pragma pack(pop)

static_assert(sizeof(TChannelTreeFileHeader) == 2190);
static_assert(offsetof(TChannelTreeFileHeader, Magic) == 0);
static_assert(offsetof(TChannelTreeFileHeader, FormatVersion) == 4);
static_assert(offsetof(TChannelTreeFileHeader, HeaderSize) == 8);
static_assert(offsetof(TChannelTreeFileHeader, FileSize) == 12);
static_assert(offsetof(TChannelTreeFileHeader, FolderCount) == 16);
static_assert(offsetof(TChannelTreeFileHeader, bRequestForDelete) == 20);
static_assert(offsetof(TChannelTreeFileHeader, TreeType) == 24);
static_assert(offsetof(TChannelTreeFileHeader, bTV) == 28);
static_assert(offsetof(TChannelTreeFileHeader, bRadio) == 32);
static_assert(offsetof(TChannelTreeFileHeader, bOther) == 36);
static_assert(offsetof(TChannelTreeFileHeader, Caption) == 40);
static_assert(offsetof(TChannelTreeFileHeader, Reserved) == 168);
static_assert(offsetof(TChannelTreeFileHeader, Reserved2) == 2168);
static_assert(offsetof(TChannelTreeFileHeader, SortType) == 2172);
static_assert(offsetof(TChannelTreeFileHeader, GroupType) == 2176);
static_assert(offsetof(TChannelTreeFileHeader, bShowChannelNumber) == 2180);
static_assert(offsetof(TChannelTreeFileHeader, bLocalNumber) == 2184);
static_assert(offsetof(TChannelTreeFileHeader, FilterCount) == 2188);
static_assert(sizeof(CTmpChannelTreeNodeListFileHeader) == 56);
static_assert(offsetof(CTmpChannelTreeNodeListFileHeader, Caption) == 40);
static_assert(sizeof(TDynamicListFilterItem) == 16);
static_assert(offsetof(TDynamicListFilterItem, Position) == 0);
static_assert(offsetof(TDynamicListFilterItem, LNB) == 2);
static_assert(offsetof(TDynamicListFilterItem, DeviceID) == 3);
static_assert(sizeof(TChannelTreeFolder) == 136);
static_assert(offsetof(TChannelTreeFolder, FolderSize) == 0);
static_assert(offsetof(TChannelTreeFolder, Caption) == 4);
static_assert(offsetof(TChannelTreeFolder, IdCount) == 132);

}  // namespace ChListFormat

namespace ChFormat {

/// The kind of a tree; other numbers from a file pass through unchanged.
enum class ETreeType : std::int32_t {
  Favorites = 0,  ///< folders that list channels by id
  Dynamic = 1,    ///< channels chosen by the tree's filters
  None = -1       ///< no kind
};
/// How the player groups a tree's channels; stored, not applied by the library.
enum class EGroupType : std::int32_t {
  SatName = 0,       ///< by satellite
  NetworkName = 1,   ///< by network
  ProviderName = 2,  ///< by provider
  Tramsponder = 3,   ///< by transponder
  None = 4           ///< not grouped
};
/// How the player sorts a tree's channels; stored, not applied by the library.
enum class ESortType : std::int32_t {
  Caption = 0,  ///< by name
  Number = 1,   ///< by channel number
  Type = 2,     ///< by channel kind
  Unsort = -1   ///< in stored order
};

/// One filter of a dynamic tree: a plain value.
class CDynamicListFilterItem {
 public:
  std::int32_t m_Position = 0;  ///< stored in 16 bits
  std::int32_t m_Lnb = 0;       ///< stored in 8 bits
  SelvaneEngine::CDeviceID m_DeviceID;  ///< the device the filter names

  friend bool operator==(const CDynamicListFilterItem&, const CDynamicListFilterItem&) = default;
};

/// A tree's description, shared by reference. The library stores these
/// values and gives them no meaning; grouping, sorting and filtering are the
/// application's.
class CTree {
 public:
  using FilterArray = std::vector<CDynamicListFilterItem>;  ///< the filters of a dynamic tree, in order

  selvane::Text m_FileName;  ///< set by LoadTree: the file's own name without its folder; not used by SaveTree
  selvane::Text m_Caption;   ///< the name shown to the user; stored with at most 63 characters
  ETreeType m_TreeType = ETreeType::Favorites;   ///< favourites or dynamic tree
  EGroupType m_GroupType = EGroupType::SatName;  ///< how the player groups the channels
  ESortType m_SortType = ESortType::Caption;     ///< how the player sorts them
  bool m_bRequestForDelete = false;   ///< the tree is marked for deletion
  bool m_bShowChannelNumber = false;  ///< show channel numbers
  bool m_bLocalNumber = false;        ///< number the channels within the tree
  bool m_bTV = false;     ///< the tree shows TV channels
  bool m_bRadio = false;  ///< the tree shows radio channels
  bool m_bOther = false;  ///< the tree shows other channels
  std::shared_ptr<FilterArray> m_DynamicListFilterItems;  ///< the filters, or none (saved as no filters; loads as an empty array)

  /// Every field zero, false or none.
  CTree() = default;
  /// Copies every field; the filter array is shared, not copied.
  CTree(const CTree& other) = default;
  /// Copies every field; the filter array is shared, not copied.
  CTree& operator=(const CTree& other) = default;
};

/// One folder: a plain value.
class CTreeNode {
 public:
  using IdArray = std::vector<SelvaneEngine::CChannelID>;  ///< channel ids in folder order

  selvane::Text m_Caption;  ///< the folder's name; stored with at most 63 characters
  std::shared_ptr<IdArray> m_IDs;  ///< the folder's channels in order, or none (saved as none; loads as an empty array)
};

/// A tree and its folders in order.
class CTreeParams {
 public:
  using NodeArray = std::vector<CTreeNode>;  ///< folders in order

  std::shared_ptr<CTree> m_Tree = std::make_shared<CTree>();  ///< the tree's description; a new CTree at first
  std::shared_ptr<NodeArray> m_Nodes;  ///< the folders in order, or none for a tree without folders
};

}  // namespace ChFormat

#pragma pop_macro("None")
