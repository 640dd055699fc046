// SPDX-License-Identifier: MIT
// `selvane demo`: starts the engine, lists its devices, scans a satellite,
// keeps the channels in the player's files and reads them back, tunes a
// channel while its notifications arrive, reads the signal, the programme
// guide and teletext, draws an OSD window, walks the plug-in menu and the
// CAM's menu, records a few seconds and stops the engine. Against the simulated engine this runs on any
// machine.

#include "tools/selvane/demo.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "selvane/core/utf.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/binding.hpp"
#include "selvane/engine/trace.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/tuning.hpp"
#include "selvane/platform/file_replace.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "selvane/scan/scanner.hpp"
#include "selvane/storage/list.hpp"
#include "sim/satellite_plans.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "tools/selvane/demo_output.hpp"
#include "tools/selvane/demo_plugins.hpp"
#include "tools/selvane/demo_recording.hpp"
#include "tools/selvane/engine_window.hpp"
#include "tools/selvane/epg.hpp"

namespace selvane::tool {
namespace {

using namespace SelvaneEngine;
using ChannelList = std::vector<std::shared_ptr<CChannel>>;
using ChFormat::List;

constexpr std::int32_t satellite_position = 192;  // 19.2 degrees east
constexpr std::int32_t cam_slot = 0;
constexpr char16_t tree_file[] = u"Favourites.tree";
constexpr int recording_seconds = 3;

std::string utf8(const Text& t) { return t ? utf16_to_utf8(*t) : std::string(); }
std::string utf8(const std::u16string& t) { return utf16_to_utf8(t); }
std::string utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Ends a subscription to one of the library's static events.
template <class Event>
class Subscribed {
 public:
  template <class Handler>
  Subscribed(Event& event, Handler handler) : event_(event), id_(event.subscribe(std::move(handler))) {}
  ~Subscribed() { event_.unsubscribe(id_); }
  Subscribed(const Subscribed&) = delete;
  Subscribed& operator=(const Subscribed&) = delete;

 private:
  Event& event_;
  Subscription id_;
};

// Two actions of a player, which the engine reads into its plug-in menu.
class DemoActions : public IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 2; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) override {
    if (index < 0 || index > 1) return nullptr;
    auto item = std::make_shared<CActionListInfoItem>();
    item->m_Caption = index == 0 ? u"Next channel" : u"Open recording";
    item->m_Command = index == 0 ? u"channel.next" : u"record.open";
    item->m_ParamType = index == 0 ? EActionItemParamType::None : EActionItemParamType::FileName;
    return item;
  }
  std::int32_t SendRemoteControlKey(const Text&) override { return 0; }
  std::int32_t ExecCmdLine(const Text&) override { return 0; }
};

struct Options {
  std::filesystem::path dir;
  bool json = false;
  std::optional<std::filesystem::path> plans;  // real transponder plans from there
  std::filesystem::path trace;  // record the tour's engine boundary there
  // The folder the engine is told to record into, when not `dir`: a replay
  // names the recorded tour's folder to the engine it answers from the trace.
  std::filesystem::path recording_dir;
};

std::filesystem::path path_argument(const std::string& argument) {
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--dir" && i + 1 < argc) {
      options.dir = path_argument(argv[++i]);
    } else if (argument == "--plans") {
      // The folder is optional: without one, where this target finds the package.
      const bool folder_follows = i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0';
      options.plans = folder_follows ? path_argument(argv[++i]) : sim::default_plans_directory();
    } else if (argument == "--trace" && i + 1 < argc) {
      options.trace = path_argument(argv[++i]);
    } else if (argument.starts_with("--plans=")) {
      options.plans = path_argument(argument.substr(8));
    } else {
      std::fprintf(stderr, "usage: selvane demo [--dir DIR] [--json] [--plans [DVB_DIR]] [--trace FILE]\n");
      return false;
    }
  }
  if (options.dir.empty()) {
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    options.dir = std::filesystem::temp_directory_path() / ("selvane-demo-" + std::to_string(stamp));
  }
  return true;
}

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

// What the tour found, for the summary.
struct Tour {
  std::size_t devices = 0;
  std::optional<sim::SatellitePlan> real_plan;  // of the satellite scanned; none: the built-in plan
  std::size_t transponders = 0;
  ChannelList channels;
  std::size_t tv = 0, radio = 0, scrambled = 0;
  std::uintmax_t database_bytes = 0;
  std::size_t loaded = 0;
  std::size_t tree_ids = 0;
  std::string tuned;
  std::vector<std::string> notifications;
  CSignalInfo signal;
  std::size_t ci_screens = 0;
  std::size_t epg_events = 0;
  bool teletext = false;
  PluginTour plugins;
  RecordingResult recording;
  xmltv_counts guide;
  bool tuning_for_guide = false;  // the export's own tuning is not shown
  std::vector<std::string> failures;
};

void fail(Tour& tour, DemoOutput& out, const std::string& what) {
  tour.failures.push_back(what);
  out.record("failure", "  FAILED: " + what, {{"what", json(std::string_view(what))}});
}

void show_devices(Tour& tour, DemoOutput& out) {
  out.step("Devices");
  std::vector<std::shared_ptr<CDeviceInfo>> devices;
  Device::GetList(devices, false);
  tour.devices = devices.size();
  for (const auto& d : devices) {
    const auto caps = d->GetCapsAsStringCollection();
    std::string line = std::string("  ") + tuner_name(d->m_ID.m_Type) + "\t" + utf8(d->m_Name);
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

std::shared_ptr<CDiseqTreeItem> satellite_dish() {
  auto dish = std::make_shared<CDiseqTreeItem>();
  dish->m_Position = satellite_position;
  dish->m_LnbType = ELnbTypes::LT_LINE_KU;
  dish->m_LOF1 = 9750000;
  dish->m_LOF2 = 10600000;
  dish->m_Switch = 11700000;
  dish->m_Power = true;
  dish->m_DiseqType = EDiseqTypes::DT_10;
  dish->m_DiseqPort = 0;
  if (const auto* tuner = sim::find_device_of_type(ETunerTypes::DVB_S)) dish->m_DeviceID = sim::device_id(*tuner);
  return dish;
}

std::string joined(const std::vector<std::u16string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + utf8(name);
  return text;
}

// Gives the engine's satellites the real plans in `dir`. The engine keeps
// its world to itself (on Windows inside SelvaneEngine.dll), and the tool's
// own view of the world gives the plan to walk, so both take the plans;
// none when the engine cannot, and then both keep their built-in plans.
std::optional<std::vector<sim::SatellitePlan>> use_plans(const std::filesystem::path& dir) {
  std::vector<sim::SatellitePlan> plans = sim::use_satellite_plans(dir);
#if defined(_WIN32)
  const HMODULE engine = GetModuleHandleW(L"SelvaneEngine.dll");
  using UsePlans = std::int32_t(const wchar_t*);
  const auto use = engine == nullptr ? nullptr
                                     : reinterpret_cast<UsePlans*>(reinterpret_cast<void (*)()>(
                                           GetProcAddress(engine, "selvane_sim_use_plans")));
  if (use == nullptr || static_cast<std::size_t>(use(dir.c_str())) != plans.size()) {
    (void)sim::use_satellite_plans({});
    return std::nullopt;
  }
#endif
  return plans;
}

void choose_plans(Tour& tour, DemoOutput& out, const std::filesystem::path& dir) {
  out.step("Transponder plans");
  const auto plans = use_plans(dir);
  if (!plans) return fail(tour, out, "the engine cannot take real transponder plans; the built-in plans stand");
  for (const sim::SatellitePlan& plan : *plans) {
    const std::string position = sim::position_name(plan.position);
    out.record("plan",
               "  " + position + "  " + std::to_string(plan.transponders.size()) + " transponders from " +
                   joined(plan.files),
               {{"position", json(std::string_view(position))},
                {"transponders", json(static_cast<std::int64_t>(plan.transponders.size()))},
                {"files", json(plan.files)}});
    if (plan.position == satellite_position) tour.real_plan = plan;
  }
  const std::string where = utf8(dir / "dvb-s");
  if (plans->empty())
    out.record("plan_missing", "  no plan files for the world's satellites in " + where + "; the built-in plans stand",
               {{"dir", json(std::string_view(where))}});
}

void scan_satellite(Tour& tour, DemoOutput& out) {
  out.step("Scanning " + sim::position_name(satellite_position));
  const auto plan = sim::transponder_plan(ETunerTypes::DVB_S, satellite_position);
  const std::string walked = tour.real_plan ? "the real plan from " + joined(tour.real_plan->files) : "the built-in plan";
  out.record("scan_plan", "  walking " + walked + ": " + std::to_string(plan.size()) + " transponders",
             {{"real", json(tour.real_plan.has_value())},
              {"files", json(tour.real_plan ? tour.real_plan->files : std::vector<std::u16string>{})},
              {"transponders", json(static_cast<std::int64_t>(plan.size()))}});
  CScanner scanner(true, false);
  scanner.CreateEnvironment(*satellite_dish());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const std::size_t before = tour.channels.size();
    const bool ok = scanner.ScanTrasponder(plan[i], tour.channels);
    const std::size_t found = tour.channels.size() - before;
    char line[160];
    std::snprintf(line, sizeof line, "  %s %zu/%zu  %-8s %2zu channels", progress_bar(i + 1, plan.size(), 24).c_str(),
                  i + 1, plan.size(), utf8(plan[i].m_ChName).c_str(), found);
    out.record("scan", line,
               {{"transponder", json(plan[i].m_ChName.value_or(u""))},
                {"done", json(static_cast<std::int64_t>(i + 1))},
                {"total", json(static_cast<std::int64_t>(plan.size()))},
                {"found", json(static_cast<std::int64_t>(found))},
                {"ok", json(ok)}});
    if (!ok) fail(tour, out, "scan of " + utf8(plan[i].m_ChName));
    ++tour.transponders;
  }
  scanner.DestroyEnvironment();
  for (const auto& ch : tour.channels) {
    const EChannelType type = ch->GetChannelType();
    tour.tv += type == EChannelType::Tv;
    tour.radio += type == EChannelType::Radio;
    tour.scrambled += ch->IsScrambled();
  }
  out.text("  found " + std::to_string(tour.channels.size()) + " channels");
  if (tour.channels.empty()) fail(tour, out, "the scan found no channels");
}

ChFormat::CTreeParams favourites(const ChannelList& channels) {
  ChFormat::CTreeParams params;
  params.m_Tree->m_Caption = u"Favourites";
  params.m_Tree->m_bTV = params.m_Tree->m_bRadio = true;
  params.m_Nodes = std::make_shared<ChFormat::CTreeParams::NodeArray>();
  for (const EChannelType type : {EChannelType::Tv, EChannelType::Radio}) {
    ChFormat::CTreeNode node;
    node.m_Caption = type == EChannelType::Tv ? u"TV" : u"Radio";
    node.m_IDs = std::make_shared<ChFormat::CTreeNode::IdArray>();
    for (const auto& ch : channels)
      if (ch->GetChannelType() == type && node.m_IDs->size() < 5) node.m_IDs->push_back(ch->m_ID);
    params.m_Nodes->push_back(std::move(node));
  }
  return params;
}

void save_and_load(Tour& tour, DemoOutput& out, const std::filesystem::path& dir) {
  out.step("Channel files");
  const std::u16string prefix = (dir / "").u16string();
  const std::u16string tree_path = prefix + tree_file;
  const bool saved = List::SaveChannelList(prefix, tour.channels) &&
                     List::SaveTree(tree_path, favourites(tour.channels)) &&
                     List::SaveTreeList(prefix, {tree_file});
  if (!saved) return fail(tour, out, "saving the channel files into " + utf8(dir));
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
  const auto tree = trees.empty() ? nullptr : List::LoadTree(prefix + trees.front());
  if (!loaded || loaded->size() != tour.channels.size()) return fail(tour, out, "loading Channels.dat back");
  if (!tree || !tree->m_Nodes) return fail(tour, out, "loading the favourites tree back");
  tour.loaded = loaded->size();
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

void tune(Tour& tour, DemoOutput& out) {
  out.step("Tuning");
  std::shared_ptr<CChannel> first;
  for (const auto& ch : tour.channels)
    if (ch->GetChannelType() == EChannelType::Tv && !ch->IsScrambled()) {
      first = ch;
      break;
    }
  if (!first) return fail(tour, out, "no free TV channel to tune");
  out.text("  tuning " + utf8(first->m_Caption) + "  " + utf8(first->m_ID.GetAsString()));
  if (!Engine::SetChannel(first, satellite_dish())) return fail(tour, out, "tuning " + utf8(first->m_Caption));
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
  if (!playing || !tour.signal.m_bLocked) fail(tour, out, "the tuned channel has no signal");
}

// The EPG module streams the schedule of what is tuned; the collection keeps
// one event per start time.
void show_epg(Tour& tour, DemoOutput& out) {
  out.step("Programme guide");
  EPGStreamManager::Enable();
  tour.epg_events = static_cast<std::size_t>(EPGStreamManager::GetCount());
  for (std::int32_t i = 0; i < EPGStreamManager::GetCount() && i < 4; ++i) {
    const auto event = EPGStreamManager::GetItem(i);
    if (!event) continue;
    const selvane::CivilTime start = event->m_Time.civil();
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d UTC", start.year, start.month, start.day, start.hour,
                  start.minute);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(event->m_Duration).count();
    out.record("epg", "  " + std::string(when) + "  " + utf8(event->m_Caption) + " (" + std::to_string(minutes) + " min)",
               {{"start", json(std::string_view(when))},
                {"title", json(event->m_Caption.value_or(u""))},
                {"minutes", json(static_cast<std::int64_t>(minutes))}});
  }
  out.text("  " + std::to_string(tour.epg_events) + " events in the guide");
  EPGStreamManager::Disable();
  if (tour.epg_events == 0) fail(tour, out, "no programme events arrived");
}

// The teletext parser reads the tuned channel's pages while it is on.
void show_teletext(Tour& tour, DemoOutput& out) {
  out.step("Teletext");
  Modules::EnableTeletextParser(true, Modules::ETeletextCodePage::Unknow);
  const selvane::Text page = Modules::GetTeletextPage(100, 0);
  Modules::EnableTeletextParser(false, Modules::ETeletextCodePage::Unknow);
  if (!page) return fail(tour, out, "no teletext page 100");
  tour.teletext = true;
  for (std::size_t row = 0; row < 6 && row * 40 < page->size(); ++row)
    out.text("  |" + selvane::utf16_to_utf8(page->substr(row * 40, 40)) + "|");
  out.record("teletext", "  page 100 read", {{"page", json(std::int64_t{100})}, {"text", json(*page)}});
}

void show_menu(Tour& tour, DemoOutput& out, const CIMenu& menu) {
  ++tour.ci_screens;
  std::string text = "  +-- " + utf8(menu.m_Header) + " / " + utf8(menu.m_SubHeader) + (menu.m_bIsMenu ? "" : " (list)");
  for (std::size_t i = 0; i < menu.m_Items.size(); ++i)
    text += "\n  |  " + (menu.m_bIsMenu ? std::to_string(i + 1) + ". " : std::string("- ")) + utf8(menu.m_Items[i]);
  text += "\n  +-- " + utf8(menu.m_ButtomLine);
  out.record("ci_menu", text,
             {{"menu", json(menu.m_bIsMenu)},
              {"header", json(menu.m_Header.value_or(u""))},
              {"items", json(menu.m_Items)}});
}

void ci_dialogue(Tour& tour, DemoOutput& out) {
  out.step("Common interface");
  const auto& api = engine::api();
  Subscribed menus(CI::OnUpdateMenu, [&](std::shared_ptr<CIMenu> menu) {
    if (menu) show_menu(tour, out, *menu);
  });
  Subscribed status(CI::OnStatusText, [&](std::int32_t slot, ECamSlotStatus, const std::u16string& text) {
    out.record("ci_status", "  slot " + std::to_string(slot) + ": " + utf8(text),
               {{"slot", json(std::int64_t{slot})}, {"text", json(text)}});
  });
  if (api.Device_CI_OpenMenu(cam_slot) == 0) return fail(tour, out, "opening the CAM menu");
  out.text("  > 1 (smart card information)");
  api.Device_CI_Answer(cam_slot, 1, nullptr);
  out.text("  > back");
  api.Device_CI_Answer(cam_slot, 0, nullptr);
  api.Device_CI_CloseMenu(cam_slot);
  if (tour.ci_screens < 3) fail(tour, out, "the CAM sent fewer menus than asked for");
}

// The engine writes what is tuned as a transport stream into the recording
// directory it is told (`told`); the demo's directory is that, but for a
// replay.
void record(Tour& tour, DemoOutput& out, const std::filesystem::path& dir, const std::filesystem::path& told) {
  out.step("Recording");
  if (tour.tuned.empty()) return fail(tour, out, "nothing tuned to record");
  tour.recording = record_a_few_seconds(out, dir, told, recording_seconds);
  if (!tour.recording.failure.empty()) fail(tour, out, tour.recording.failure);
}

// The whole guide, every channel tuned in turn, as `selvane epg` writes it.
void export_guide(Tour& tour, DemoOutput& out, const std::filesystem::path& dir) {
  out.step("Guide as XMLTV");
  const std::string file = utf8(dir / "guide.xml");
  loss_report losses;
  tour.tuning_for_guide = true;
  const auto guide = collect_guide(tour.channels, listening{}, nullptr, losses);
  tour.tuning_for_guide = false;
  try {
    if (!write_guide(file, guide, false, losses, tour.guide)) return fail(tour, out, "no programme for the guide");
  } catch (const tool_error& error) {
    return fail(tour, out, error.what());
  }
  out.record("xmltv",
             "  " + file + ": " + std::to_string(tour.guide.channels) + " channels, " +
                 std::to_string(tour.guide.programmes) + " programmes",
             {{"file", json(std::string_view(file))},
              {"channels", json(static_cast<std::int64_t>(tour.guide.channels))},
              {"programmes", json(static_cast<std::int64_t>(tour.guide.programmes))}});
}

void summary(const Tour& tour, DemoOutput& out, const std::filesystem::path& dir) {
  out.step("Summary");
  const auto n = [](std::size_t v) { return static_cast<std::int64_t>(v); };
  char line[1024];
  std::snprintf(line, sizeof line,
                "  devices        %zu\n"
                "  scanned        %zu transponders of 19.2E (%s)\n"
                "  channels       %zu (%zu TV, %zu radio, %zu scrambled)\n"
                "  files          %s (Channels.dat %ju bytes, %zu loaded back, %zu favourites)\n"
                "  tuned          %s, level %d, quality %d\n"
                "  notifications  %zu\n"
                "  EPG events     %zu, %zu lines of the guide\n"
                "  EPG export     %zu channels, %zu programmes as XMLTV\n"
                "  OSD            %dx%d window %s, hidden by the engine %zu time(s)\n"
                "  plug-in menu   %zu items, %zu checked\n"
                "  CI screens     %zu\n"
                "  recording      %s (%ju bytes, %ju packets, %zu streams, %.3f s, %s)\n"
                "  result         %s",
                tour.devices, tour.transponders, tour.real_plan ? "real plan" : "built-in plan", tour.channels.size(),
                tour.tv, tour.radio, tour.scrambled,
                utf8(dir).c_str(), tour.database_bytes, tour.loaded, tour.tree_ids, tour.tuned.c_str(),
                tour.signal.m_Level, tour.signal.m_Quality, tour.notifications.size(), tour.epg_events,
                tour.plugins.epg_lines, tour.guide.channels, tour.guide.programmes, tour.plugins.osd_width,
                tour.plugins.osd_height,
                tour.plugins.osd_canvas_matches ? "drawn and shown" : "NOT drawn", tour.plugins.osd_hidden,
                tour.plugins.menu_items, tour.plugins.menu_checked, tour.ci_screens,
                tour.recording.file.empty() ? "none" : tour.recording.file.c_str(), tour.recording.bytes,
                static_cast<std::uintmax_t>(tour.recording.packets), tour.recording.streams, tour.recording.duration,
                tour.recording.valid ? "every check passed" : "checks FAILED",
                tour.failures.empty() ? "every step worked" : "some steps FAILED");
  out.record("summary", line,
             {{"devices", json(n(tour.devices))},
              {"transponders", json(n(tour.transponders))},
              {"real_plan", json(tour.real_plan.has_value())},
              {"channels", json(n(tour.channels.size()))},
              {"tv", json(n(tour.tv))},
              {"radio", json(n(tour.radio))},
              {"scrambled", json(n(tour.scrambled))},
              {"dir", json(std::string_view(utf8(dir)))},
              {"loaded", json(n(tour.loaded))},
              {"tuned", json(std::string_view(tour.tuned))},
              {"notifications", json(n(tour.notifications.size()))},
              {"epg_events", json(n(tour.epg_events))},
              {"epg_lines", json(n(tour.plugins.epg_lines))},
              {"epg_export_channels", json(n(tour.guide.channels))},
              {"epg_export_programmes", json(n(tour.guide.programmes))},
              {"osd_drawn", json(tour.plugins.osd_canvas_matches)},
              {"osd_hidden", json(n(tour.plugins.osd_hidden))},
              {"menu_items", json(n(tour.plugins.menu_items))},
              {"menu_checked", json(n(tour.plugins.menu_checked))},
              {"ci_screens", json(n(tour.ci_screens))},
              {"recording", json(std::string_view(tour.recording.file))},
              {"recording_bytes", json(static_cast<std::int64_t>(tour.recording.bytes))},
              {"recording_packets", json(static_cast<std::int64_t>(tour.recording.packets))},
              {"recording_streams", json(n(tour.recording.streams))},
              {"recording_duration", JsonValue{std::to_string(tour.recording.duration)}},
              {"recording_valid", json(tour.recording.valid)},
              {"ok", json(tour.failures.empty())}});
}

}  // namespace

namespace {
bool engine_given = false;
int run_demo(const Options& options);
int run_tour(const Options& options, DemoOutput& out);
}  // namespace

void use_bound_engine() { engine_given = true; }

bool bind_engine() {
  if (engine_given) return true;
#if defined(_WIN32)
  return engine::load(u"SelvaneEngine.dll");
#else
  engine::bind(sim::engine_table());
  return true;
#endif
}

int demo(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return 2;
  return run_demo(options);
}

int rerun_tour(const std::filesystem::path& dir, const std::filesystem::path& recorded_dir,
               const std::optional<std::filesystem::path>& plans) {
  Options options;
  options.dir = dir;
  options.recording_dir = recorded_dir;
  options.plans = plans;
  return run_demo(options);
}

namespace {

int run_demo(const Options& options) {
  DemoOutput out(options.json);
  if (const auto refusal = prepare_tour_folder(options.dir)) {
    std::fprintf(stderr, "selvane demo: %s\n", refusal->c_str());
    return 1;
  }
  if (!bind_engine()) {
    std::fprintf(stderr, "selvane demo: SelvaneEngine.dll was not found beside this program\n");
    return 1;
  }

  if (!options.trace.empty()) {
    // The session names the tour and its folder: a replay runs the same
    // tour again, in a folder of its own, and names this one to the engine.
    std::string session = "demo --dir " + utf8(options.dir);
    if (options.plans) session.append(" --plans ").append(utf8(*options.plans));
    if (!engine::trace::start(options.trace.u16string(), session)) {
      std::fprintf(stderr, "selvane demo: cannot write the trace %s.part\n", utf8(options.trace).c_str());
      return 1;
    }
  }
  const int status = run_tour(options, out);
  if (!options.trace.empty() && !engine::trace::stop()) {
    std::fprintf(stderr, "selvane demo: the trace %s could not be written whole\n", utf8(options.trace).c_str());
    return 1;
  }
  return status;
}

int run_tour(const Options& options, DemoOutput& out) {
  Tour tour;
  // Every notification, as it arrives.
  const auto heard = [&](std::uint32_t code, const std::string& what) {
    if (tour.tuning_for_guide) return;
    tour.notifications.push_back(what);
    out.record("notification", "  <- " + std::to_string(code) + "  " + what,
               {{"code", json(std::int64_t{code})}, {"what", json(std::string_view(what))}});
  };
  Subscribed graph(Engine::OnAfterGraphCreate, [&] { heard(1173, "graph created"); });
  Subscribed render(Engine::OnAfterRenderInit, [&] { heard(1154, "renderer ready"); });
  Subscribed changed(Engine::OnAfterChannelChange, [&](std::shared_ptr<CChannel> ch) {
    heard(1153, "now playing " + (ch ? utf8(ch->m_Caption) : std::string("nothing")));
  });
  Subscribed recorded(Engine::OnRecordStatusUpdate,
                      [&](bool recording) { heard(1159, recording ? "recording started" : "recording stopped"); });
  Subscribed lists(Engine::OnGetChannelList, [&](ESubListType) -> std::optional<ChannelList> {
    heard(1162, "engine asks for the channel list (" + std::to_string(tour.channels.size()) + " channels)");
    return tour.channels;
  });
  // The event does not say which of 1134 and 1152 came; 1152 is always
  // about the channel that plays.
  Subscribed line(Engine::OnEpgLineUpdate, [&](bool show, bool current) {
    heard(current ? 1152 : 1134, std::string("EPG line of ") + (current ? "what plays" : "another channel") +
                                     (show ? ": show" : ": hide"));
  });
  Subscribed pages(Modules::OnTeletextPageUpdated, [&](std::int32_t page, std::int32_t subpage, std::int32_t count) {
    heard(1177, "teletext page " + std::to_string(page) + (subpage != 0 ? "/" + std::to_string(subpage) : "") +
                    " arrived (" + std::to_string(count) + (count == 1 ? " page)" : " sub-pages)"));
  });
  Subscribed hidden(OSD::OnHideWindow, [&](std::int64_t id) {
    ++tour.plugins.osd_hidden;
    heard(1171, "OSD window " + std::to_string(id) + " hidden by the engine");
  });
  const StepFailure failure = [&](const std::string& what) { fail(tour, out, what); };
  Engine::SetActionListInfo(std::make_shared<DemoActions>());

  if (options.plans) choose_plans(tour, out, *options.plans);
  out.step("Engine");
  hidden_window window;
  CStartParams params;
  params.m_MainWindow.handle = window.handle();
  if (!Engine::Start(params)) {
    fail(tour, out, "starting the engine");
  } else {
    CAboutEngine about;
    about.Get();
    out.record("engine",
               "  " + utf8(about.m_ExtName) + " " + utf16_to_utf8(Engine::VersionAsString(about.m_EngineVerion)) +
                   ", interface " + std::to_string(about.m_EngineApiVersion) + ", device " +
                   utf8(about.m_CurDevice),
               {{"name", json(about.m_ExtName.value_or(u""))},
                {"version", json(Engine::VersionAsString(about.m_EngineVerion))},
                {"device", json(about.m_CurDevice.value_or(u""))}});
    show_devices(tour, out);
    scan_satellite(tour, out);
    save_and_load(tour, out, options.dir);
    tune(tour, out);
    show_epg(tour, out);
    show_epg_lines(tour.plugins, out, failure);
    show_teletext(tour, out);
    out.step("On-screen display");
    show_osd(tour.plugins, out, failure);
    out.step("Plug-in menu");
    show_plugin_menu(tour.plugins, out, failure);
    ci_dialogue(tour, out);
    record(tour, out, options.dir, options.recording_dir.empty() ? options.dir : options.recording_dir);
    export_guide(tour, out, options.dir);
    out.step("Stopping");
    Engine::Stop();
    out.text(std::string("  engine stopped: ") + (Engine::IsStarted() ? "no" : "yes"));
  }
  Engine::SetActionListInfo(nullptr);
  summary(tour, out, options.dir);
  return tour.failures.empty() ? 0 : 1;
}

}  // namespace

}  // namespace selvane::tool
