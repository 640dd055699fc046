// SPDX-License-Identifier: MIT
// The steps of `selvane demo` that find the channels and keep them: the
// devices, the transponder plans, a scan of the world's first satellite,
// the player's channel files written and read back, and the tuning of a
// channel found. What the world holds comes from the simulated engine's
// own world, so the tour walks what the engine receives.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/tuning.hpp"
#include "selvane/scan/scanner.hpp"
#include "selvane/storage/list.hpp"
#include "sim/satellite_plans.hpp"
#include "sim/world.hpp"
#include "tools/selvane/demo_tour.hpp"

namespace selvane::tool {
namespace {

using namespace SelvaneEngine;
using ChFormat::List;

// The name is used both in the path given to SaveTree and, bare, in the list given to
// SaveTreeList. The loop over the saved files in save_and_load spells it out again, so the two
// must change together.
constexpr char16_t tree_file[] = u"Favourites.tree";

// A type without a case here becomes "?", so the text line and the JSON record still get a value.
// The results are string literals, so callers may keep the pointer.
const char* tuner_name(ETunerTypes type) {
  switch (type) {
    case ETunerTypes::DVB_S: return "DVB-S";
    case ETunerTypes::DVB_C: return "DVB-C";
    case ETunerTypes::DVB_T: return "DVB-T";
    case ETunerTypes::IPTV: return "IPTV";
    case ETunerTypes::MPEG2: return "MPEG-2";
    default: return "?";
  }
}

// The separator is added only once there is text before it: two names "a" and "b" give "a, b", one
// name stands alone, and an empty list gives an empty string.
std::string joined(const std::vector<std::u16string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + utf8(name);
  return text;
}

// Builds the tree in memory, one folder for TV and one for radio, holding channel IDs and not the
// channels themselves. save_and_load writes it and counts the IDs again after loading.
ChFormat::CTreeParams favourites(const ChannelList& channels) {
  ChFormat::CTreeParams params;
  params.m_Tree->m_Caption = u"Favourites";
  params.m_Tree->m_bTV = params.m_Tree->m_bRadio = true;
  params.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>();
  for (const EChannelType type : {EChannelType::Tv, EChannelType::Radio}) {
    ChFormat::CTreeNode node;
    node.m_Caption = type == EChannelType::Tv ? u"TV" : u"Radio";
    node.m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>();
    // The limit of five counts per folder, in the order the scan found the channels. With 8 TV and
    // 2 radio channels the folders hold 5 and 2 IDs. A type with no channels still gets its
    // folder, left empty.
    for (const auto& ch : channels)
      if (ch->GetChannelType() == type && node.m_IDs->size() < 5) node.m_IDs->push_back(ch->m_ID);
    params.m_Nodes->push_back(std::move(node));
  }
  return params;
}

}  // namespace

// Records each device the engine lists and keeps the count for the tour. An empty list is a
// failure of the step, reported after the loop.
void show_devices(tour_findings& tour, demo_output& out) {
  out.step("Devices");
  std::vector<std::shared_ptr<CDeviceInfo>> devices;
  Device::GetList(devices, false);
  tour.devices = devices.size();
  for (const auto& d : devices) {
    const auto caps = d->GetCapsAsStringCollection();
    std::string line = std::string("  ") + tuner_name(d->m_ID.m_Type) + "\t" + utf8(d->m_Name);
    // Inside this loop the string hides the helper function joined(), which therefore cannot be
    // called here.
    std::string joined;
    for (const auto& c : caps) joined += (joined.empty() ? "" : ", ") + utf8(c);
    out.record("device", line + "\n\t\t" + joined,
               {{"name", json(d->m_Name.value_or(u""))},
                {"type", json(std::string_view(tuner_name(d->m_ID.m_Type)))},
                {"enabled", json(d->m_bEnabled)},
                {"capabilities", json(caps)}});
  }
  if (devices.empty()) fail(tour, out, "the engine lists no devices");
}

// Has to run before scan_satellite, which looks at tour.real_plan to say which plan it walks.
void choose_plans(tour_findings& tour, demo_output& out, const std::filesystem::path& dir) {
  out.step("Transponder plans");
  // No result and an empty result differ: without a result the engine cannot take plans at all,
  // and the step fails. An empty list only means that no files were found, which is recorded as
  // plan_missing and is no failure.
  const auto plans = sim::bound_engine_use_satellite_plans(dir);
  if (!plans) return fail(tour, out, "the engine cannot take real transponder plans; the built-in plans stand");
  for (const sim::satellite_plan& plan : *plans) {
    const std::string position = sim::position_name(plan.position);
    out.record("plan",
               "  " + position + "  " + std::to_string(plan.transponders.size()) + " transponders from " +
                   joined(plan.files),
               {{"position", json(std::string_view(position))},
                {"transponders", json(static_cast<std::int64_t>(plan.transponders.size()))},
                {"files", json(plan.files)}});
    // Only the first satellite is scanned later, so only its plan is kept; the others are just
    // reported.
    if (plan.position == sim::first_satellite().position) tour.real_plan = plan;
  }
  const std::string where = utf8(dir / "dvb-s");
  if (plans->empty())
    out.record("plan_missing", "  no plan files for the world's satellites in " + where + "; the built-in plans stand",
               {{"dir", json(std::string_view(where))}});
}

// Fills tour.channels one transponder at a time and then counts what was found. save_and_load and
// tune work on that list, so they come after this step.
void scan_satellite(tour_findings& tour, demo_output& out) {
  const sim::world_satellite& satellite = sim::first_satellite();
  out.step("Scanning " + sim::position_name(satellite.position));
  // The transponders walked come from this call, with or without a real plan; tour.real_plan only
  // decides the wording and the file names in the record below.
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, satellite.position);
  const std::string walked = tour.real_plan ? "the real plan from " + joined(tour.real_plan->files) : "the built-in plan";
  out.record("scan_plan", "  walking " + walked + ": " + std::to_string(plan.size()) + " transponders",
             {{"real", json(tour.real_plan.has_value())},
              {"files", json(tour.real_plan ? tour.real_plan->files : std::vector<std::u16string>{})},
              {"transponders", json(static_cast<std::int64_t>(plan.size()))}});
  CScanner scanner(true, false);
  // The environment is set up once for the satellite's dish and serves all transponders, until
  // DestroyEnvironment after the loop.
  scanner.CreateEnvironment(sim::dish_for(satellite));
  for (std::size_t i = 0; i < plan.size(); ++i) {
    // The scanner adds to the shared list, so the growth of the list is what this transponder
    // gave: 40 channels before and 46 after means 6 found.
    const std::size_t before = tour.channels.size();
    const bool ok = scanner.ScanTrasponder(plan[i], tour.channels);
    const std::size_t found = tour.channels.size() - before;
    // The bar takes 26 characters, 24 cells and two brackets. A line that would not fit the buffer
    // is cut by snprintf, not written past its end.
    char line[160];
    std::snprintf(line, sizeof line, "  %s %zu/%zu  %-8s %2zu channels", progress_bar(i + 1, plan.size(), 24).c_str(),
                  i + 1, plan.size(), utf8(plan[i].m_ChName).c_str(), found);
    out.record("scan", line,
               {{"transponder", json(plan[i].m_ChName.value_or(u""))},
                {"done", json(static_cast<std::int64_t>(i + 1))},
                {"total", json(static_cast<std::int64_t>(plan.size()))},
                {"found", json(static_cast<std::int64_t>(found))},
                {"ok", json(ok)}});
    // A failed transponder marks the tour as failed but does not stop the scan; it still counts as
    // walked.
    if (!ok) fail(tour, out, "scan of " + utf8(plan[i].m_ChName));
    ++tour.transponders;
  }
  scanner.DestroyEnvironment();
  for (const auto& ch : tour.channels) {
    const EChannelType type = ch->GetChannelType();
    // Each comparison adds 0 or 1. A channel that is neither TV nor radio adds to neither count,
    // yet is part of the total and may count as scrambled.
    tour.tv += type == EChannelType::Tv;
    tour.radio += type == EChannelType::Radio;
    tour.scrambled += ch->IsScrambled();
  }
  out.text("  found " + std::to_string(tour.channels.size()) + " channels");
  if (tour.channels.empty()) fail(tour, out, "the scan found no channels");
}

// Writes the scanned channels and the favourites, reads them back from disk and replaces the
// scanned list with the loaded one. Each failure leaves the step at once, and before the
// replacement, so tour.channels then still holds the scan's list.
void save_and_load(tour_findings& tour, demo_output& out, const std::filesystem::path& dir) {
  out.step("Channel files");
  // Appending an empty path adds the trailing separator, so "tour" becomes "tour/" and a file name
  // can simply be joined to the prefix. Without it the name would run into the folder's own.
  const std::u16string prefix = (dir / "").u16string();
  const std::u16string tree_path = prefix + tree_file;
  // The three saves run in this order and stop at the first that fails, so the tree list is not
  // written for a tree that could not be saved.
  const bool saved = List::SaveChannelList(prefix, tour.channels) &&
                     List::SaveTree(tree_path, favourites(tour.channels)) &&
                     List::SaveTreeList(prefix, {tree_file});
  if (!saved) return fail(tour, out, "saving the channel files into " + utf8(dir));
  // Taking an error code keeps file_size from throwing, so a size that cannot be read does not end
  // the tour with an exception.
  std::error_code ignored;
  for (const char* name : {"Channels.dat", "Favourites.tree", "Channels.ini"}) {
    const auto size = std::filesystem::file_size(dir / name, ignored);
    if (std::strcmp(name, "Channels.dat") == 0) tour.database_bytes = size;
    out.record("file", "  saved  " + utf8(dir / name) + "  (" + std::to_string(size) + " bytes)",
               {{"path", json(std::string_view(utf8(dir / name)))},
                {"bytes", json(static_cast<std::int64_t>(size))}});
  }
  const auto loaded = List::LoadChannelList(prefix);
  const auto trees = List::LoadTreeList(prefix);
  // Only the first tree of the list is loaded, under the name the list gives, which also tests
  // that the list leads back to the tree file.
  const auto tree = trees.empty() ? nullptr : List::LoadTree(prefix + trees.front());
  // Only the number of channels is compared, not their contents: 120 saved and 119 loaded fails.
  if (!loaded || loaded->size() != tour.channels.size()) return fail(tour, out, "loading Channels.dat back");
  if (!tree || !tree->m_Nodes) return fail(tour, out, "loading the favourites tree back");
  tour.loaded = loaded->size();
  // A folder without an ID array counts as zero. As favourites() fills at most two folders of
  // five, the sum written by this tour is at most 10.
  for (const auto& node : *tree->m_Nodes) tour.tree_ids += node.m_IDs ? node.m_IDs->size() : 0;
  tour.channels = *loaded;  // tune what came from the file
  out.record("loaded",
             "  loaded " + std::to_string(tour.loaded) + " channels, tree \"" + utf8(tree->m_Tree->m_Caption) +
                 "\" with " + std::to_string(tree->m_Nodes->size()) + " folders, " +
                 std::to_string(tour.tree_ids) + " favourites",
             {{"channels", json(static_cast<std::int64_t>(tour.loaded))},
              {"tree", json(tree->m_Tree->m_Caption.value_or(u""))},
              {"favourites", json(static_cast<std::int64_t>(tour.tree_ids))}});
}

// Takes its channel from tour.channels as the earlier steps left it, tunes it and asks the engine
// for the outcome.
void tune(tour_findings& tour, demo_output& out) {
  out.step("Tuning");
  std::shared_ptr<CChannel> first;
  // The first TV channel in list order that is not scrambled is taken; radio and scrambled
  // channels are passed over, and finding none fails the step.
  for (const auto& ch : tour.channels)
    if (ch->GetChannelType() == EChannelType::Tv && !ch->IsScrambled()) {
      first = ch;
      break;
    }
  if (!first) return fail(tour, out, "no free TV channel to tune");
  out.text("  tuning " + utf8(first->m_Caption) + "  " + utf8(first->m_ID.GetAsString()));
  // The dish is described for the same satellite that scan_satellite walked, because the channels
  // in the list came from there.
  const auto dish = std::make_shared<CDiseqTreeItem>(sim::dish_for(sim::first_satellite()));
  if (!Engine::SetChannel(first, dish)) return fail(tour, out, "tuning " + utf8(first->m_Caption));
  // The name comes from what the engine says is playing, not from the channel asked for, so the
  // record shows the real outcome. It is empty when nothing plays.
  const auto playing = Engine::GetCurrentChannel();
  tour.tuned = playing ? utf8(playing->m_Caption) : "";
  tour.signal = Device::GetSignalState();
  out.record("signal",
             "  playing " + tour.tuned + "; signal level " + std::to_string(tour.signal.m_Level) + ", quality " +
                 std::to_string(tour.signal.m_Quality) + (tour.signal.m_bLocked ? ", locked" : ", not locked"),
             {{"channel", json(std::string_view(tour.tuned))},
              {"level", json(std::int64_t{tour.signal.m_Level})},
              {"quality", json(std::int64_t{tour.signal.m_Quality})},
              {"locked", json(tour.signal.m_bLocked)}});
  // Checked after the record, so level and quality are printed for a failure too. Only the lock
  // and a playing channel decide; a low level with a lock passes.
  if (!playing || !tour.signal.m_bLocked) fail(tour, out, "the tuned channel has no signal");
}

}  // namespace selvane::tool
