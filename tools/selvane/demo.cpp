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
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"
#include "selvane/trace/trace.hpp"
#include "sim/plugins/cam.hpp"
#include "sim/satellite_plans.hpp"
#include "sim/sim.hpp"
#include "tools/selvane/demo_output.hpp"
#include "tools/selvane/demo_plugins.hpp"
#include "tools/selvane/demo_recording.hpp"
#include "tools/selvane/demo_tour.hpp"
#include "tools/selvane/engine_window.hpp"
#include "tools/selvane/epg.hpp"

namespace selvane::tool {

// An absent text gives an empty string, so callers can build messages without testing for it
// first.
std::string utf8(const Text& t) { return t ? utf16_to_utf8(*t) : std::string(); }
std::string utf8(const std::u16string& t) { return utf16_to_utf8(t); }
// Goes through u8string() because path::string() would use the native encoding, which on Windows
// need not be UTF-8. The copy is needed since char8_t strings do not convert to std::string.
std::string utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Records a failure without throwing, so the tour goes on to its next step. One entry in
// tour.failures is enough to make run_tour() return 1.
void fail(tour_findings& tour, demo_output& out, const std::string& what) {
  tour.failures.push_back(what);
  out.record("failure", "  FAILED: " + what, {{"what", json(std::string_view(what))}});
}

namespace {

using namespace SelvaneEngine;

using sim::cam_slot;
constexpr int recording_seconds = 3;

// Ends a subscription to one of the library's static events.
template <class Event>
class subscription_guard {
 public:
  // The event is held by reference and must outlive the guard. The handler is moved into the
  // subscription, and whatever it captures by reference must live until the guard is destroyed.
  template <class Handler>
  subscription_guard(Event& event, Handler handler) : event_(event), id_(event.subscribe(std::move(handler))) {}
  // Runs on early returns too, so a step can leave at any point without an event calling into
  // locals that are gone.
  ~subscription_guard() { event_.unsubscribe(id_); }
  // A copy would unsubscribe the same id a second time and cut the first guard's subscription
  // short, so copying is ruled out.
  subscription_guard(const subscription_guard&) = delete;
  subscription_guard& operator=(const subscription_guard&) = delete;

 private:
  Event& event_;
  Subscription id_;
};

// Two actions of a player, which the engine reads into its plug-in menu.
class demo_actions : public IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 2; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) override {
    // The bounds must agree with GetItemCount(): two items, with indexes 0 and 1. Other indexes
    // get null.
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

// Filled by parse() for a run from the command line and by rerun_tour() for a replay, which leaves
// trace and json at their defaults.
struct tour_options {
  std::filesystem::path dir;
  bool json = false;
  std::optional<std::filesystem::path> plans;  // real transponder plans from there
  std::filesystem::path trace;  // record the tour's engine boundary there
  // The folder the engine is told to record into, when not `dir`: a replay
  // names the recorded tour's folder to the engine it answers from the trace.
  std::filesystem::path recording_dir;
};

// The char8_t string makes the path constructor read the bytes as UTF-8 instead of the native
// narrow encoding.
std::filesystem::path path_argument(const std::string& argument) {
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

// Returns false after printing the usage, which demo() turns into exit code 2. Options that need a
// value test i + 1 < argc first, so a trailing "--dir" ends in the usage message and does not read
// past the arguments.
bool parse(int argc, char** argv, tour_options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--dir" && i + 1 < argc) {
      options.dir = path_argument(argv[++i]);
    } else if (argument == "--plans") {
      // The folder is optional: without one, where this target finds the package.
      const bool folder_follows = i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0';
      // "--plans /dvb" takes the folder and moves past it, while "--plans --json" falls back to
      // the default folder and leaves --json for the next round.
      options.plans = folder_follows ? path_argument(argv[++i]) : sim::default_plans_directory();
    } else if (argument == "--trace" && i + 1 < argc) {
      options.trace = path_argument(argv[++i]);
    } else if (argument.starts_with("--plans=")) {
      // The prefix "--plans=" is 8 characters long. This form also accepts a folder whose name
      // starts with a dash, which the separate form would take for an option.
      options.plans = path_argument(argument.substr(8));
    } else {
      std::fprintf(stderr, "usage: selvane demo [--dir DIR] [--json] [--plans [DVB_DIR]] [--trace FILE]\n");
      return false;
    }
  }
  if (options.dir.empty()) {
    // The clock's tick count in the name gives runs without --dir a folder of their own.
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    options.dir = std::filesystem::temp_directory_path() / ("selvane-demo-" + std::to_string(stamp));
  }
  return true;
}

// The EPG module streams the schedule of what is tuned; the collection keeps
// one event per start time.
void show_epg(tour_findings& tour, demo_output& out) {
  out.step("Programme guide");
  // The stream has to be on while events are counted and read, so Disable() comes after the loop
  // and ahead of the failure check.
  EPGStreamManager::Enable();
  tour.epg_events = static_cast<std::size_t>(EPGStreamManager::GetCount());
  // Shows four events at most, yet the total below counts the whole guide. The count is asked for
  // again on each round instead of trusting the earlier value.
  for (std::int32_t i = 0; i < EPGStreamManager::GetCount() && i < 4; ++i) {
    const auto event = EPGStreamManager::GetItem(i);
    if (!event) continue;
    const selvane::CivilTime start = event->m_Time.civil();
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d UTC", start.year, start.month, start.day, start.hour,
                  start.minute);
    // The cast drops the seconds: a duration of 90 seconds shows as 1 minute.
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
void show_teletext(tour_findings& tour, demo_output& out) {
  out.step("Teletext");
  Modules::EnableTeletextParser(true, Modules::ETeletextCodePage::Unknow);
  const selvane::Text page = Modules::GetTeletextPage(100, 0);
  // Switched off before the page is tested, so the early return below cannot leave the parser
  // running.
  Modules::EnableTeletextParser(false, Modules::ETeletextCodePage::Unknow);
  if (!page) return fail(tour, out, "no teletext page 100");
  tour.teletext = true;
  // The page is one string of 40-character rows without line breaks, and the first six are shown.
  // The size test keeps substr() from throwing on a short page: 100 characters give rows 0 to 2,
  // the last one 20 long.
  for (std::size_t row = 0; row < 6 && row * 40 < page->size(); ++row)
    out.text("  |" + selvane::utf16_to_utf8(page->substr(row * 40, 40)) + "|");
  out.record("teletext", "  page 100 read", {{"page", json(std::int64_t{100})}, {"text", json(*page)}});
}

void show_menu(tour_findings& tour, demo_output& out, const CIMenu& menu) {
  // ci_dialogue() checks this count at its end to see that the CAM answered each request.
  ++tour.ci_screens;
  std::string text = "  +-- " + utf8(menu.m_Header) + " / " + utf8(menu.m_SubHeader) + (menu.m_bIsMenu ? "" : " (list)");
  // Menu entries are numbered from 1, matching the answer sent back to the CAM; 0 means back.
  // Plain lists take no choice and get dashes.
  for (std::size_t i = 0; i < menu.m_Items.size(); ++i)
    text += "\n  |  " + (menu.m_bIsMenu ? std::to_string(i + 1) + ". " : std::string("- ")) + utf8(menu.m_Items[i]);
  text += "\n  +-- " + utf8(menu.m_ButtomLine);
  out.record("ci_menu", text,
             {{"menu", json(menu.m_bIsMenu)},
              {"header", json(menu.m_Header.value_or(u""))},
              {"items", json(menu.m_Items)}});
}

// Opens the CAM's menu, picks entry 1, goes back and closes. The menus arrive through the events
// subscribed here, so both guards must be in place before Device_CI_OpenMenu().
void ci_dialogue(tour_findings& tour, demo_output& out) {
  out.step("Common interface");
  const auto& api = engine::api();
  subscription_guard menus(CI::OnUpdateMenu, [&](std::shared_ptr<CIMenu> menu) {
    if (menu) show_menu(tour, out, *menu);
  });
  subscription_guard status(CI::OnStatusText, [&](std::int32_t slot, ECamSlotStatus, const std::u16string& text) {
    out.record("ci_status", "  slot " + std::to_string(slot) + ": " + utf8(text),
               {{"slot", json(std::int64_t{slot})}, {"text", json(text)}});
  });
  if (api.Device_CI_OpenMenu(cam_slot) == 0) return fail(tour, out, "opening the CAM menu");
  out.text("  > 1 (smart card information)");
  api.Device_CI_Answer(cam_slot, 1, nullptr);
  out.text("  > back");
  // Answer 0 leaves the submenu, and the CAM is expected to send its previous menu once more.
  api.Device_CI_Answer(cam_slot, 0, nullptr);
  api.Device_CI_CloseMenu(cam_slot);
  // Three menus are expected: the one opened, the one behind entry 1 and the one after going back.
  // They have to have arrived by now, as nothing here waits for them.
  if (tour.ci_screens < 3) fail(tour, out, "the CAM sent fewer menus than asked for");
}

// The engine writes what is tuned as a transport stream into the recording
// directory it is told (`told`); the demo's directory is that, but for a
// replay.
void record(tour_findings& tour, demo_output& out, const std::filesystem::path& dir, const std::filesystem::path& told) {
  out.step("Recording");
  // Without a tuned channel there is no stream to write, so a failed tune() shows up here as a
  // failure of its own.
  if (tour.tuned.empty()) return fail(tour, out, "nothing tuned to record");
  tour.recording = record_a_few_seconds(out, dir, told, recording_seconds);
  if (!tour.recording.failure.empty()) fail(tour, out, tour.recording.failure);
}

// The whole guide, every channel tuned in turn, as `selvane epg` writes it.
void export_guide(tour_findings& tour, demo_output& out, const std::filesystem::path& dir) {
  out.step("Guide as XMLTV");
  const std::string file = utf8(dir / "guide.xml");
  loss_report losses;
  // Collecting tunes one channel after another; while this is set, run_tour()'s handler drops the
  // notifications, which would otherwise flood the output and the tour's list.
  tour.tuning_for_guide = true;
  const auto guide = collect_guide(tour.channels, listening{}, nullptr, losses);
  tour.tuning_for_guide = false;
  try {
    // Two kinds of failure end here: false means that there was no programme to write, and a
    // tool_error carries its own message. Catching it turns it into a tour failure, so the engine
    // is still stopped in order.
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

}  // namespace

namespace {
// Set by use_bound_engine() and read by bind_engine(). It stays set for the rest of the process.
bool engine_given = false;
// Declared ahead because demo() and rerun_tour() call it from outside the unnamed namespace,
// before its definition.
int run_demo(const tour_options& options);
int run_tour(const tour_options& options, demo_output& out);
}  // namespace

// Has to be called before the tour starts; otherwise bind_engine() would replace the caller's
// engine with its own choice.
void use_bound_engine() { engine_given = true; }

// An engine bound by the caller is kept. Otherwise Windows loads the DLL, which can fail, and
// other platforms bind the simulated engine's table, which is reported as a success.
bool bind_engine() {
  if (engine_given) return true;
#if defined(_WIN32)
  return engine::load(u"SelvaneEngine.dll");
#else
  engine::bind(sim::engine_table());
  return true;
#endif
}

// Exit codes: 2 for a wrong command line, 1 for a failed set-up, trace or tour, and 0 when no step
// failed.
int demo(int argc, char** argv) {
  tour_options options;
  if (!parse(argc, argv, options)) return 2;
  return run_demo(options);
}

// Works in dir but names recorded_dir to the engine, so that the recording call carries the same
// folder as in the trace that answers it.
int rerun_tour(const std::filesystem::path& dir, const std::filesystem::path& recorded_dir,
               const std::optional<std::filesystem::path>& plans) {
  tour_options options;
  options.dir = dir;
  options.recording_dir = recorded_dir;
  options.plans = plans;
  return run_demo(options);
}

namespace {

// The order matters: the folder must be usable before anything is written, the engine bound before
// its boundary is traced, and the trace started before the tour's first engine call.
int run_demo(const tour_options& options) {
  demo_output out(options.json);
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
  // Held back until the trace is closed, so a tour with failures still leaves a finished trace.
  const int status = run_tour(options, out);
  // A trace that could not be completed gives 1 even when the tour itself went well.
  if (!options.trace.empty() && !engine::trace::stop()) {
    std::fprintf(stderr, "selvane demo: the trace %s could not be written whole\n", utf8(options.trace).c_str());
    return 1;
  }
  return status;
}

int run_tour(const tour_options& options, demo_output& out) {
  // Declared before the guards and so destroyed after them: their handlers hold references to it
  // and to the output, and must be unsubscribed while it still exists.
  tour_findings tour;
  // Every notification, as it arrives.
  const auto heard = [&](std::uint32_t code, const std::string& what) {
    if (tour.tuning_for_guide) return;
    tour.notifications.push_back(what);
    out.record("notification", "  <- " + std::to_string(code) + "  " + what,
               {{"code", json(std::int64_t{code})}, {"what", json(std::string_view(what))}});
  };
  subscription_guard graph(Engine::OnAfterGraphCreate, [&] { heard(1173, "graph created"); });
  subscription_guard render(Engine::OnAfterRenderInit, [&] { heard(1154, "renderer ready"); });
  subscription_guard changed(Engine::OnAfterChannelChange, [&](std::shared_ptr<CChannel> ch) {
    heard(1153, "now playing " + (ch ? utf8(ch->m_Caption) : std::string("nothing")));
  });
  subscription_guard recorded(Engine::OnRecordStatusUpdate,
                      [&](bool recording) { heard(1159, recording ? "recording started" : "recording stopped"); });
  // Answers with the channels known at that moment, so the list may be empty if the engine asks
  // before the scan has found some.
  subscription_guard lists(Engine::OnGetChannelList, [&](ESubListType) -> std::optional<ChannelList> {
    heard(1162, "engine asks for the channel list (" + std::to_string(tour.channels.size()) + " channels)");
    return tour.channels;
  });
  // The event does not say which of 1134 and 1152 came; 1152 is always
  // about the channel that plays.
  subscription_guard line(Engine::OnEpgLineUpdate, [&](bool show, bool current) {
    heard(current ? 1152 : 1134, std::string("EPG line of ") + (current ? "what plays" : "another channel") +
                                     (show ? ": show" : ": hide"));
  });
  subscription_guard pages(Modules::OnTeletextPageUpdated, [&](std::int32_t page, std::int32_t subpage, std::int32_t count) {
    heard(1177, "teletext page " + std::to_string(page) + (subpage != 0 ? "/" + std::to_string(subpage) : "") +
                    " arrived (" + std::to_string(count) + (count == 1 ? " page)" : " sub-pages)"));
  });
  subscription_guard hidden(OSD::OnHideWindow, [&](std::int64_t id) {
    // Counted outside heard(), which returns early during the guide export; the count therefore
    // includes windows hidden then.
    ++tour.plugins.osd_hidden;
    heard(1171, "OSD window " + std::to_string(id) + " hidden by the engine");
  });
  // Lets the plug-in steps, which are handed only tour.plugins, report failures to the whole tour.
  const step_failure failure = [&](const std::string& what) { fail(tour, out, what); };
  // Set before Start(), so the engine can find the player's actions from the beginning, and taken
  // back after the tour whether or not the engine started.
  Engine::SetActionListInfo(std::make_shared<demo_actions>());

  // Chosen before the engine starts, well ahead of the scan that is to use them.
  if (options.plans) choose_plans(tour, out, *options.plans);
  out.step("Engine");
  // The engine is given this window's handle, so the window must outlast it; as a local of the
  // function it lives past Engine::Stop().
  hidden_window window;
  CStartParams params;
  params.m_MainWindow.handle = window.handle();
  // A failed start skips the steps but still reaches the summary and the clean-up below.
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
    // The steps build on one another: tuning needs the channels that were found, and the guide,
    // teletext and recording steps need a tuned channel. A failed step does not stop the next one.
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
    // Comes after the steps that use the tuned channel, since collecting the guide tunes away from
    // it.
    export_guide(tour, out, options.dir);
    out.step("Stopping");
    Engine::Stop();
    out.text(std::string("  engine stopped: ") + (Engine::IsStarted() ? "no" : "yes"));
  }
  Engine::SetActionListInfo(nullptr);
  summary(tour, out, options.dir);
  // The failure list alone decides the exit code, so a step that goes wrong must report through
  // fail() to count.
  return tour.failures.empty() ? 0 : 1;
}

}  // namespace

}  // namespace selvane::tool
