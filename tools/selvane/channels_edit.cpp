// selvane channels merge / dedupe / sort / renumber: each reads a database,
// writes the result through the library's crash-safe save, and leaves its
// input alone unless told --in-place.

#include <CLI/CLI.hpp>
#include <algorithm>

#include "channel_files.hpp"
#include "commands.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using ChFormat::ChannelList;
using SelvaneEngine::CChannel;

struct output_options {
  std::string output;
  bool in_place = false;
  bool accept_loss = false;
};

void add_output_options(CLI::App& command, output_options& options) {
  command.add_option("-o,--output", options.output, "where to write the result (a directory or a file)");
  command.add_flag("--in-place", options.in_place, "overwrite the input");
  command.add_flag("--accept-loss", options.accept_loss,
                   "write the result even when texts are longer than the record holds (each kind is listed)");
}

// A database written by another program may hold a text without its
// terminator, one unit longer than the saver keeps: nothing is cut in
// silence.
void save(const std::string& target, const ChannelList& channels, const output_options& options) {
  loss_report losses;
  report_unsaved(channels, losses);
  for (const std::string& line : losses.lines()) note(line);
  if (!losses.empty() && !options.accept_loss)
    fail_input("nothing written: " + std::to_string(losses.total()) + " values would be lost (listed above); "
               "--accept-loss writes " + target + " without them");
  save_channels(target, channels);
}

std::string destination(const output_options& options, const std::string& input) {
  if (options.in_place) {
    if (!options.output.empty() && !same_file(options.output, input))
      fail_usage("--in-place writes the input; -o names another file");
    return input;
  }
  if (options.output.empty()) fail_usage("name the output with -o OUT, or overwrite the input with --in-place");
  if (same_file(options.output, input))
    fail_usage(options.output + " is the input; add --in-place to overwrite it");
  return options.output;
}

bool same_channel(const CChannel& a, const CChannel& b) { return a.m_ID.CompareID(b.m_ID) == 0; }

struct merge_options {
  std::string a, b;
  std::string prefer = "a";
  output_options out;
};

void merge(const merge_options& options) {
  const std::string target = destination(options.out, options.a);
  if (!options.out.in_place && same_file(target, options.b))
    fail_usage(target + " is the input " + options.b + "; name another output");
  ChannelList result = load_channels(options.a);
  const ChannelList others = load_channels(options.b);
  const std::size_t from_a = result.size();
  std::size_t duplicates = 0;
  for (const auto& channel : others) {
    const auto match = std::find_if(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(from_a),
                                    [&](const auto& mine) { return same_channel(*mine, *channel); });
    if (match == result.begin() + static_cast<std::ptrdiff_t>(from_a)) {
      result.push_back(channel);
    } else {
      ++duplicates;
      if (options.prefer == "b") (*match)->Assign(*channel, true);
    }
  }
  save(target, result, options.out);
  note("merged " + std::to_string(from_a) + " channels with " + std::to_string(result.size() - from_a) +
       " new ones; " + std::to_string(duplicates) + " duplicates kept " + (options.prefer == "b" ? "B's" : "A's") +
       " fields");
}

struct single_options {
  std::string input;
  output_options out;
  std::string by = "number";
  std::int32_t from = 1;
};

void dedupe(const single_options& options) {
  const std::string target = destination(options.out, options.input);
  const ChannelList channels = load_channels(options.input);
  ChannelList kept;
  for (const auto& channel : channels)
    if (std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return same_channel(*k, *channel); }))
      kept.push_back(channel);
  save(target, kept, options.out);
  note("removed " + std::to_string(channels.size() - kept.size()) + " duplicates; " + std::to_string(kept.size()) +
       " channels left");
}

// Names compare without regard to the case of ASCII letters.
std::u16string folded(const selvane::Text& text) {
  std::u16string out = text.value_or(u"");
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

void sort(const single_options& options) {
  const std::string target = destination(options.out, options.input);
  ChannelList channels = load_channels(options.input);
  const auto by = [&](auto key) {
    std::stable_sort(channels.begin(), channels.end(), [&](const auto& l, const auto& r) { return key(*l) < key(*r); });
  };
  if (options.by == "number") by([](const CChannel& c) { return c.m_ChannelNumber; });
  if (options.by == "name") by([](const CChannel& c) { return folded(c.m_Caption); });
  if (options.by == "kind") by([](const CChannel& c) { return static_cast<int>(c.GetChannelType()); });
  if (options.by == "position")
    by([](const CChannel& c) { return std::pair(c.m_ID.m_SatPosition, c.m_ID.m_Frequency); });
  save(target, channels, options.out);
  note("sorted " + std::to_string(channels.size()) + " channels by " + options.by);
}

void renumber(const single_options& options) {
  const std::string target = destination(options.out, options.input);
  ChannelList channels = load_channels(options.input);
  std::int64_t number = options.from;
  for (const auto& channel : channels) {
    if (number > 0x7FFFFFFF) fail_input("the numbers would pass 2147483647");
    channel->m_ChannelNumber = static_cast<std::int32_t>(number++);
  }
  save(target, channels, options.out);
  note("renumbered " + std::to_string(channels.size()) + " channels from " + std::to_string(options.from));
}

CLI::App* single(CLI::App& channels, const char* name, const char* what, const std::shared_ptr<single_options>& o) {
  auto* command = channels.add_subcommand(name, what);
  command->add_option("DIR|FILE", o->input, "a directory with Channels.dat, or a channel database file")->required();
  add_output_options(*command, o->out);
  return command;
}

}  // namespace

void add_channels_edit_commands(CLI::App& channels) {
  auto m = std::make_shared<merge_options>();
  auto* merge_command =
      channels.add_subcommand("merge", "append the channels of B that A lacks (same id by CompareID)");
  merge_command->add_option("A", m->a, "the database to keep")->required();
  merge_command->add_option("B", m->b, "the database to take new channels from")->required();
  merge_command->add_option("--prefer", m->prefer, "whose fields a duplicate keeps (default a)")
      ->check(CLI::IsMember({"a", "b"}));
  add_output_options(*merge_command, m->out);
  merge_command->footer("Example:\n  selvane channels merge home/ laptop/ -o merged/\n"
                        "  selvane: merged 120 channels with 14 new ones; 3 duplicates kept A's fields");
  merge_command->callback([m] { merge(*m); });

  auto d = std::make_shared<single_options>();
  single(channels, "dedupe", "keep the first of channels with the same id", d)
      ->footer("Example:\n  selvane channels dedupe ~/player/ --in-place")
      ->callback([d] { dedupe(*d); });

  auto s = std::make_shared<single_options>();
  auto* sort_command = single(channels, "sort", "sort the channels (stable)", s);
  sort_command->add_option("--by", s->by, "number, name, kind or position (default number)")
      ->check(CLI::IsMember({"number", "name", "kind", "position"}));
  sort_command->footer("Example:\n  selvane channels sort ~/player/ --by name -o sorted/");
  sort_command->callback([s] { sort(*s); });

  auto r = std::make_shared<single_options>();
  auto* renumber_command = single(channels, "renumber", "number the channels in list order", r);
  renumber_command->add_option("--from", r->from, "the first number (default 1)");
  renumber_command->footer("Example:\n  selvane channels renumber ~/player/ --from 100 --in-place");
  renumber_command->callback([r] { renumber(*r); });
}

}  // namespace selvane::tool
