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

namespace ChListFormat {

#pragma pack(push, 1)
/// The tree file's header, 2190 bytes. Flags are 32-bit 1 or 0, read as true
/// when not zero.
struct TChannelTreeFileHeader {
  std::uint32_t Magic;          ///< 0x42DFBC3A
  std::uint32_t FormatVersion;  ///< written as 107
  std::uint32_t HeaderSize;     ///< 2190 + 16 x FilterCount: where the folders start
  std::uint32_t FileSize;
  std::uint32_t FolderCount;
  std::int32_t bRequestForDelete;
  std::int32_t TreeType;
  std::int32_t bTV;
  std::int32_t bRadio;
  std::int32_t bOther;
  selvane::packed::wide_text<64> Caption;
  std::uint8_t Reserved[2000];
  std::uint32_t Reserved2;
  std::int32_t SortType;
  std::int32_t GroupType;
  std::int32_t bShowChannelNumber;
  std::int32_t bLocalNumber;
  std::int16_t FilterCount;
};

/// The first 56 bytes of the header, which a file is checked by before
/// anything else is read.
struct CTmpChannelTreeNodeListFileHeader {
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
};

/// One filter of a dynamic tree, 16 bytes.
struct TDynamicListFilterItem {
  std::int16_t Position;  ///< low 16 bits; read sign-extended
  std::uint8_t LNB;       ///< low 8 bits
  TDeviceID DeviceID;
};

/// One folder record, 136 bytes, followed in the file by its ids.
struct TChannelTreeFolder {
  std::uint32_t FolderSize;  ///< 136 + 33 x IdCount; not read
  selvane::packed::wide_text<64> Caption;
  std::uint32_t IdCount;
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

enum class ETreeType : std::int32_t { Favorites = 0, Dynamic = 1, None = -1 };
enum class EGroupType : std::int32_t { SatName = 0, NetworkName = 1, ProviderName = 2, Tramsponder = 3, None = 4 };
enum class ESortType : std::int32_t { Caption = 0, Number = 1, Type = 2, Unsort = -1 };

/// One filter of a dynamic tree: a plain value.
class CDynamicListFilterItem {
 public:
  std::int32_t m_Position = 0;  ///< stored in 16 bits
  std::int32_t m_Lnb = 0;       ///< stored in 8 bits
  SelvaneEngine::CDeviceID m_DeviceID;

  friend bool operator==(const CDynamicListFilterItem&, const CDynamicListFilterItem&) = default;
};

/// A tree's description, shared by reference. The library stores these
/// values and gives them no meaning; grouping, sorting and filtering are the
/// application's.
class CTree {
 public:
  using FilterArray = std::vector<CDynamicListFilterItem>;

  selvane::Text m_FileName;  ///< set by LoadTree: the file's own name
  selvane::Text m_Caption;   ///< stored with at most 63 characters
  ETreeType m_TreeType = ETreeType::Favorites;
  EGroupType m_GroupType = EGroupType::SatName;
  ESortType m_SortType = ESortType::Caption;
  bool m_bRequestForDelete = false;
  bool m_bShowChannelNumber = false;
  bool m_bLocalNumber = false;
  bool m_bTV = false;
  bool m_bRadio = false;
  bool m_bOther = false;
  std::shared_ptr<FilterArray> m_DynamicListFilterItems;

  CTree() = default;
  /// Copies every field; the filter array is shared, not copied.
  CTree(const CTree& other) = default;
  CTree& operator=(const CTree& other) = default;
};

/// One folder: a plain value.
class CTreeNode {
 public:
  using IdArray = std::vector<SelvaneEngine::CChannelID>;

  selvane::Text m_Caption;  ///< stored with at most 63 characters
  std::shared_ptr<IdArray> m_IDs;
};

/// A tree and its folders in order.
class CTreeParams {
 public:
  using NodeArray = std::vector<CTreeNode>;

  std::shared_ptr<CTree> m_Tree = std::make_shared<CTree>();
  std::shared_ptr<NodeArray> m_Nodes;
};

}  // namespace ChFormat
