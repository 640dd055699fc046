// SPDX-License-Identifier: MIT
#include "tests/storage/save_forms.hpp"

#include <memory>
#include <vector>

#include "selvane/core/number_text.hpp"
#include "selvane/storage/list.hpp"

namespace selvane::testing {
namespace {

// The two counts must differ, because loaded_form tells the channel lists apart by their size.
constexpr std::size_t small_count = 3;
constexpr std::size_t large_count = 400;

// Every channel, folder and index name carries this text, so a file mixed from both forms shows
// even where its counts are right.
std::u16string caption(bool large) { return large ? u"large" : u"small"; }

ChFormat::ChannelList channels(bool large) {
  ChFormat::ChannelList list;
  const std::size_t count = large ? large_count : small_count;
  for (std::size_t i = 0; i < count; ++i) {
    auto ch = std::make_shared<SelvaneEngine::CChannel>();
    ch->m_Caption = caption(large);
    // Service ids run from 1 to the count, so each channel in a list has its own.
    ch->m_ID.m_SID = static_cast<std::uint16_t>(i + 1);
    list.push_back(ch);
  }
  return list;
}

ChFormat::CTreeParams tree(bool large) {
  ChFormat::CTreeParams params;
  params.m_Tree->m_Caption = caption(large);
  // Both forms have 20 folders, so the folder count cannot tell them apart; the captions and the
  // ids per folder do, 20 * 3 = 60 ids against 20 * 300 = 6000.
  params.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>(20);
  for (auto& node : *params.m_Nodes) {
    node.m_Caption = caption(large);
    node.m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>(large ? 300 : 3);
  }
  return params;
}

std::vector<std::u16string> names(bool large) {
  std::vector<std::u16string> out;
  // The small index has one name fewer than the small channel list: small0 and small1. The large
  // one runs from large0 to large399.
  const std::size_t count = large ? large_count : small_count - 1;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string name = caption(large);
    append_decimal(name, static_cast<std::uint32_t>(i));
    out.push_back(name);
  }
  return out;
}

}  // namespace

// The match is exact and case-sensitive; any other text gives no kind.
std::optional<save_kind> save_kind_named(std::string_view name) {
  if (name == "dat") return save_kind::dat;
  if (name == "tree") return save_kind::tree;
  if (name == "index") return save_kind::index;
  return std::nullopt;
}

const char* file_of(save_kind kind) {
  switch (kind) {
    case save_kind::dat: return "Channels.dat";
    // This name must stay the same as the one that save_form and loaded_form append to the prefix.
    case save_kind::tree: return "t.tree";
    case save_kind::index: return "Channels.ini";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

bool save_form(save_kind kind, const std::u16string& prefix, bool large) {
  using ChFormat::List;
  switch (kind) {
    case save_kind::dat: return List::SaveChannelList(prefix, channels(large));
    case save_kind::tree: {
      auto params = tree(large);
      return List::SaveTree(prefix + u"t.tree", params);
    }
    case save_kind::index: return List::SaveTreeList(prefix, names(large));
  }
  return false;
}

std::optional<bool> loaded_form(save_kind kind, const std::u16string& prefix) {
  using ChFormat::List;
  // One load, compared with both forms: a second load could see another file.
  switch (kind) {
    case save_kind::dat: {
      const auto list = List::LoadChannelList(prefix);
      if (!list || list->empty()) return std::nullopt;
      // The size picks the form, then each caption has to confirm it: 400 channels of which one is
      // called "small" count as neither form.
      const bool large = list->size() == large_count;
      if (!large && list->size() != small_count) return std::nullopt;
      for (const auto& ch : *list)
        if (ch->m_Caption != caption(large)) return std::nullopt;
      return large;
    }
    case save_kind::tree: {
      const auto params = List::LoadTree(prefix + u"t.tree");
      if (!params || !params->m_Nodes || params->m_Nodes->size() != 20) return std::nullopt;
      // The tree's own caption picks the form here. Each folder must then have the same caption
      // and the full number of ids, so a single folder left from the other form gives no answer.
      const bool large = params->m_Tree->m_Caption == caption(true);
      if (!large && params->m_Tree->m_Caption != caption(false)) return std::nullopt;
      for (const auto& node : *params->m_Nodes)
        if (node.m_Caption != caption(large) || !node.m_IDs || node.m_IDs->size() != (large ? 300u : 3u))
          return std::nullopt;
      return large;
    }
    case save_kind::index: {
      // The names are compared as whole lists, so a missing, extra or reordered name matches
      // neither form.
      const auto loaded = List::LoadTreeList(prefix);
      if (loaded == names(true)) return true;
      if (loaded == names(false)) return false;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace selvane::testing
