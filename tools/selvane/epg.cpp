// SPDX-License-Identifier: MIT
// selvane epg DIR: the programme guide of a channel database, channel by
// channel from the engine's EPG stream, written as XMLTV.

#include "epg.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

#include "channel_files.hpp"
#include "commands.hpp"
#include "demo.hpp"
#include "demo_output.hpp"
#include "display_text.hpp"
#include "engine_window.hpp"
#include "selvane/core/utf.hpp"
#include "selvane/core/version.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/media/playback.hpp"
#include "selvane/plugins/epg_stream.hpp"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace selvane::tool {
namespace {

using SelvaneEngine::EPGStreamManager;

// Tunes the channels of a database one after another, copies the events each one's EPG stream
// brings and writes them as XMLTV. export_epg() leads: it checks the paths and the database, binds
// and starts the engine, lets collect_guide() build the list, stops the engine and hands the list
// to write_guide(). One loss_report goes through both steps and gathers what had to be left out.
// The engine holds a single collection of events for all channels, so the order of switching the
// stream on, reading and switching it off keeps their guides apart.
constexpr std::int64_t ticks_per_minute = 600'000'000;
constexpr std::size_t name_cells = 32;  // of the channel's name beside the bar

// The simulated engine (in-process here, or as SelvaneEngine.dll with its
// own exports) sends a channel's guide while its stream is switched on.
bool guide_comes_at_once() {
#if defined(_WIN32)
  // Finds only a library that is already loaded, so the engine must be bound before this is asked.
  // The export tells the simulated engine from another one; with no module the answer is false,
  // and the caller listens.
  const HMODULE engine = GetModuleHandleW(L"SelvaneEngine.dll");
  return engine != nullptr && GetProcAddress(engine, "selvane_sim_reset") != nullptr;
#else
  return true;
#endif
}

bool stderr_is_terminal() {
#if defined(_WIN32)
  // Asks about standard error, where the bar goes, since standard output may be carrying the
  // guide.
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// Waits while the stream still brings events.
void listen(const listening& how) {
  using clock = std::chrono::steady_clock;
  // Two times are kept: the start, for the overall limit, and the last change of the count, for
  // the quiet time. The clock is steady, so setting the computer's time does not disturb either.
  const auto begun = clock::now();
  auto last_change = begun;
  std::int32_t count = EPGStreamManager::GetCount();
  const auto seconds = [](double s) { return std::chrono::duration<double>(s); };
  // With a limit of 10 seconds and a quiet time of 1, a channel whose last event comes at 3.2
  // seconds is left soon after 4.2. Quiet counts only once there is an event, so a silent channel
  // takes the full 10. A limit of 0 does not wait at all.
  while (clock::now() - begun < seconds(how.longest_seconds)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int32_t now = EPGStreamManager::GetCount();
    if (now != count) {
      count = now;
      last_change = clock::now();
    } else if (count > 0 && clock::now() - last_change >= seconds(how.quiet_seconds)) {
      return;
    }
  }
}

// The defaults are what a run without options uses. The help text states the 10 seconds and the
// standard output as well, so they change together.
struct epg_options {
  std::string dir;
  std::string output = "-";
  bool utc = false;
  double listen_seconds = 10;
};

void export_epg(const epg_options& options) {
  const std::string database = database_file(options.dir);
  // Writing the guide there would replace the very database the channels come from. Standard
  // output is no path and skips the comparison.
  if (!is_standard_stream(options.output) && same_file(options.output, database))
    fail_usage(options.output + " is the channel database; name another file for the guide");
  const ChFormat::ChannelList channels = load_channels(options.dir);
  if (channels.empty()) fail_input(database + ": no channel in the database; nothing written");
  if (!bind_engine()) fail_input("SelvaneEngine.dll was not found beside this program");
  const std::string output = is_standard_stream(options.output) ? std::string("standard output") : options.output;

  loss_report losses;
  std::vector<guide_channel> guide;
  {
    // Declared before the engine starts and destroyed after Stop() at the end of this block,
    // because the engine is given its handle to render into.
    hidden_window window;
    SelvaneEngine::CStartParams params;
    params.m_MainWindow.handle = window.handle();
    if (!SelvaneEngine::Engine::Start(params)) fail_input("the engine does not start");
    // A bar that redraws itself is for a person at a terminal; a log or a
    // pipe gets the notes alone.
    const bool bar = stderr_is_terminal();
    const auto progress = [&](std::size_t done, std::size_t total, const SelvaneEngine::CChannel& channel) {
      if (!bar) return;
      // A name cannot move the cursor; a long one is cut between characters.
      std::string name = displayed(channel.m_Caption.value_or(u""));
      // Cuts from the end until the name fits, stepping back over continuation bytes (10xxxxxx) to
      // the start of a character. Seventeen CJK characters are 51 bytes and 34 cells; the first
      // cut goes back to byte 48, which leaves 16 characters and exactly 32 cells.
      std::size_t cut = name.size();
      while (display_width(name.substr(0, cut)) > name_cells) {
        --cut;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
      }
      name.resize(cut);
      // The carriage return does not clear the line, so the padding wipes what a longer name left
      // behind. The loop above ensures that the difference is not negative.
      name.append(name_cells - display_width(name), ' ');
      std::fprintf(stderr, "\r%s %zu/%zu  %s", progress_bar(done, total, 24).c_str(), done, total, name.c_str());
      std::fflush(stderr);
    };
    // The 1 is the quiet second that the help of --listen speaks of.
    guide = collect_guide(channels, listening{options.listen_seconds, 1}, progress, losses);
    // Progress is reported before each channel, so the bar never reaches its end by itself; this
    // draws it full, blanks the name and ends the line.
    if (bar)
      std::fprintf(stderr, "\r%s %zu/%zu  %s\n", progress_bar(1, 1, 24).c_str(), channels.size(), channels.size(),
                   std::string(name_cells, ' ').c_str());
    SelvaneEngine::Engine::Stop();
  }

  std::size_t events = 0;
  for (const guide_channel& channel : guide) events += channel.events.size();
  if (events == 0) {
    // write_guide() prints the losses otherwise, and it is not reached from here.
    for (const std::string& line : losses.lines()) note(line);
    fail_input("no programme came from the EPG stream of the " + std::to_string(channels.size()) + " channels of " +
               database + "; nothing written");
  }
  xmltv_counts counts;
  if (!write_guide(options.output, guide, options.utc, losses, counts))
    fail_input("nothing written: none of the " + std::to_string(events) + " events is a programme XMLTV can hold");
  note("wrote " + std::to_string(counts.channels) + " channels and " + std::to_string(counts.programmes) +
       " programmes from " + std::to_string(events) + " events of " + std::to_string(channels.size()) +
       " channels to " + output);
  if (counts.silent != 0)
    note(std::to_string(counts.silent) + " channels sent no programme and are not listed (XMLTV lists a channel "
                                         "with its programmes)");
}

}  // namespace

std::int32_t local_utc_offset(const selvane::DateTime& utc) {
  // A FILETIME counts 100 ns ticks from the start of 1601. A time at or before that gets the
  // offset 0 instead of a count that wraps around as unsigned.
  const std::int64_t count = (utc.ticks() - selvane::DateTime::filetime_origin).count();
  if (count <= 0) return 0;
  const auto bits = static_cast<std::uint64_t>(count);
  const FILETIME filetime{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
  const selvane::DateTime local = SelvaneEngine::CPlayback::ConvertToDateTime(&filetime);
  // An empty DateTime is taken as no conversion, and the time is then treated as UTC.
  if (local == selvane::DateTime()) return 0;
  // Zones that ran on a city's mean time had offsets in seconds; XMLTV
  // writes minutes.
  const std::int64_t ticks = (local - utc).count();
  // Division drops the fraction towards zero, so half a minute is added away from zero first. An
  // offset of 53 min 28 s gives 53, one of 53 min 40 s gives 54, and the same offsets west of
  // Greenwich give -53 and -54.
  const std::int64_t half = ticks_per_minute / 2;
  return static_cast<std::int32_t>((ticks >= 0 ? ticks + half : ticks - half) / ticks_per_minute);
}

std::vector<guide_channel> collect_guide(const ChFormat::ChannelList& channels, const listening& how,
                                         const guide_progress& progress, loss_report& losses) {
  // Needs the bound engine; the answer holds for the whole list, so it is asked once.
  const bool at_once = guide_comes_at_once();
  // Events collected before belong to no channel of this list.
  EPGStreamManager::Disable();
  std::vector<guide_channel> guide;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto& channel = channels[i];
    // An empty entry is passed over without a report, yet it still counts in the total the bar
    // shows.
    if (!channel) continue;
    if (progress) progress(i, channels.size(), *channel);
    // No DiSEqC item: the engine reaches each satellite as it is set up to.
    if (!SelvaneEngine::Engine::SetChannel(channel, nullptr)) {
      // Such a channel gets no entry in the guide at all, unlike one that was tuned but stayed
      // silent.
      losses.add("channels the engine cannot tune: no guide", channel_place(channel->m_Caption));
      continue;
    }
    guide_channel entry{xmltv_channel_id(*channel), channel->m_Caption.value_or(u""), xmltv_language(*channel), {}};
    // The collection holds one event per start time of every channel the
    // stream was on for, so each channel starts from an empty one.
    EPGStreamManager::Enable();
    // The simulated engine has delivered everything by the time Enable() returns; otherwise the
    // events need time to arrive.
    if (!at_once) listen(how);
    // The count is read anew on each turn, so events that arrive during the copying are taken too.
    // Texts the event lacks become empty strings.
    for (std::int32_t e = 0; e < EPGStreamManager::GetCount(); ++e)
      if (const auto event = EPGStreamManager::GetItem(e))
        entry.events.push_back(
            {event->m_Time, event->m_Duration, event->m_Caption.value_or(u""), event->m_Text.value_or(u"")});
    // Only after the copying, since the next channel counts on an empty collection.
    EPGStreamManager::Disable();
    // Added even without events, so a tuned channel that sent nothing still reaches the writer.
    guide.push_back(std::move(entry));
  }
  return guide;
}

bool write_guide(const std::string& file, const std::vector<guide_channel>& guide, bool utc, loss_report& losses,
                 xmltv_counts& counts) {
  // Asked for each time separately, so a guide that runs across a change to or from summer time
  // can carry both offsets.
  const utc_offset_at offset = [utc](const selvane::DateTime& at) { return utc ? 0 : local_utc_offset(at); };
  const std::string generator = std::string("selvane/").append(selvane::version());
  return write_output_as_made(file, [&](text_sink& out) {
    // The losses are printed after the writing, so the notes hold those of the tuning and those of
    // the XMLTV step together. The result is false when no programme was written.
    counts = write_xmltv(guide, offset, generator, losses, out);
    for (const std::string& line : losses.lines()) note(line);
    return counts.programmes > 0;
  });
}

void add_epg_command(CLI::App& app) {
  // Held by pointer because the parser fills the members, and the callback reads them, after this
  // function has returned.
  auto options = std::make_shared<epg_options>();
  auto* command = app.add_subcommand(
      "epg", "tune each channel of a database in turn and write the programme guide its EPG stream sends as XMLTV");
  command->add_option("DIR", options->dir, "the directory with Channels.dat, or the database itself")->required();
  command->add_option("--xmltv", options->output,
                      "where the guide goes: a file, or - for standard output (the default, as XMLTV grabbers do)")
      ->type_name("FILE|-");
  command->add_flag("--utc", options->utc, "times in UTC (+0000) instead of this computer's time zone");
  command->add_option("--listen", options->listen_seconds,
                      "the longest time, in seconds, to listen to a channel's EPG stream; it ends sooner once a "
                      "second passes without a new event (default 10; the simulated engine sends a channel's "
                      "guide at once)")
      ->check(CLI::Range(0.0, 3600.0));
  command->footer(
      "Channels whose stream sends no programme are not listed (XMLTV lists a channel with its programmes). "
      "Events that share a start time are written once, events without a title or of no length are left out, "
      "a programme that overlaps the next ends where that one starts, and characters XML cannot hold are "
      "removed; each is reported. The EPG stream gives no language: titles and descriptions take the "
      "language of the channel's first audio stream.\n\n"
      "Example:\n  selvane epg ~/player/ > guide.xml\n  selvane epg ~/player/ --xmltv guide.xml --utc");
  command->callback([options] { export_epg(*options); });
}

}  // namespace selvane::tool
