// SPDX-License-Identifier: MIT
// selvane channels merge / dedupe / sort / renumber: each reads a database,
// writes the result through the library's crash-safe save, and leaves its
// input alone unless told --in-place.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <limits>
#include <map>
#include <set>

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
    fail_input(std::string("nothing written: ")
                   .append(std::to_string(losses.total()))
                   .append(" values would be lost (listed above); --accept-loss writes ")
                   .append(target)
                   .append(" without them"));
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

// The same channel: CChannelID::CompareID gives 0, and IPTV channels
// share their port too (CompareID knows only the group: 239.1.1.1:1234 and
// :5000 are two streams).
//
// Everything CompareID looks at but the frequency has to be equal, so the
// rest of the id is an exact key; two frequencies match when either is 0 or
// they lie at most 1000 apart. That tolerance is not transitive, so keys are
// sorted once and the frequencies searched within a key: n log n, where
// comparing every channel with every other took 12 s for 100,000.
struct exact_key {
  std::uint16_t tid, sid, nid, sat_position, lnb;
  std::uint32_t sub_id;
  std::int32_t type;
  std::uint64_t dll_id;
  std::uint32_t group;
  std::int32_t port;
  friend auto operator<=>(const exact_key&, const exact_key&) = default;
};

exact_key key_of(const CChannel& c) {
  const auto& id = c.m_ID;
  const bool iptv = id.m_DevID.m_Type == SelvaneEngine::ETunerTypes::IPTV;
  return {id.m_TID,
          id.m_SID,
          id.m_NID,
          id.m_SatPosition,
          id.m_LNB,
          id.m_DevID.m_SubID,
          static_cast<std::int32_t>(id.m_DevID.m_Type),
          id.m_DevID.m_DllID,
          iptv ? id.m_MulticastGroup.m_Value : 0,
          iptv ? c.m_Port : 0};
}

constexpr std::int64_t frequency_tolerance = 1000;
constexpr std::int64_t frequency_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t frequency_max = std::numeric_limits<std::int32_t>::max();

// A frequency bound, within what a frequency can be.
std::int32_t in_range(std::int64_t frequency) {
  return static_cast<std::int32_t>(std::clamp(frequency, frequency_min, frequency_max));
}

// The channels of one list by key, then frequency, then position in the
// list, and the first position among any run of them.
class channel_index {
 public:
  explicit channel_index(const ChannelList& channels) {
    entries_.reserve(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
      entries_.push_back({key_of(*channels[i]), channels[i]->m_ID.m_Frequency, i});
    std::sort(entries_.begin(), entries_.end());
    // first_[level][i]: the lowest position among entries i to i + 2^level - 1.
    first_.emplace_back();
    for (const entry& e : entries_) first_.back().push_back(e.position);
    for (std::size_t width = 2; width <= entries_.size(); width *= 2) {
      const std::vector<std::size_t>& below = first_.back();
      std::vector<std::size_t> level(entries_.size() - width + 1);
      for (std::size_t i = 0; i < level.size(); ++i) level[i] = std::min(below[i], below[i + width / 2]);
      first_.push_back(std::move(level));
    }
  }

  // The position of the first channel that is the same as `c`, or `none`.
  [[nodiscard]] std::size_t first_match(const CChannel& c) const {
    const exact_key key = key_of(c);
    const std::int64_t frequency = c.m_ID.m_Frequency;
    if (frequency == 0) return first_in(key, in_range(frequency_min), in_range(frequency_max));
    const std::int32_t low = in_range(frequency - frequency_tolerance);
    const std::int32_t high = in_range(frequency + frequency_tolerance);
    return std::min(first_in(key, 0, 0), first_in(key, low, high));
  }

  static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

 private:
  struct entry {
    exact_key key;
    std::int32_t frequency;
    std::size_t position;
    friend auto operator<=>(const entry&, const entry&) = default;
  };

  // The first position among the entries of `key` with a frequency from
  // `low` to `high`.
  [[nodiscard]] std::size_t first_in(const exact_key& key, std::int32_t low, std::int32_t high) const {
    const auto begin = std::lower_bound(entries_.begin(), entries_.end(), entry{key, low, 0});
    const auto end = std::upper_bound(begin, entries_.end(), entry{key, high, none});
    if (begin >= end) return none;
    const auto from = static_cast<std::size_t>(begin - entries_.begin());
    const auto count = static_cast<std::size_t>(end - begin);
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= count) ++level;
    return std::min(first_[level][from], first_[level][from + count - (std::size_t{1} << level)]);
  }

  std::vector<entry> entries_;
  std::vector<std::vector<std::size_t>> first_;
};

// The channels kept so far, to ask whether one of them is the same as the
// next: grouped by key, with their frequencies.
class kept_channels {
 public:
  // Keeps `c` unless one kept before is the same; says whether it did.
  bool keep(const CChannel& c) {
    frequencies& kept = by_key_[key_of(c)];
    const std::int32_t frequency = c.m_ID.m_Frequency;
    if (kept.any && (frequency == 0 || kept.zero)) return false;
    if (frequency != 0) {
      const auto near_one = kept.nonzero.lower_bound(in_range(std::int64_t{frequency} - frequency_tolerance));
      if (near_one != kept.nonzero.end() && std::int64_t{*near_one} <= std::int64_t{frequency} + frequency_tolerance)
        return false;
      kept.nonzero.insert(frequency);
    } else {
      kept.zero = true;
    }
    kept.any = true;
    return true;
  }

 private:
  struct frequencies {
    bool any = false;
    bool zero = false;  // one has no frequency, and so matches every other
    std::set<std::int32_t> nonzero;
  };
  std::map<exact_key, frequencies> by_key_;
};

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
  // B's channels are matched against A's as A has them, also when
  // --prefer b has given one of them B's fields (and B's frequency).
  const channel_index index(result);
  std::size_t duplicates = 0;
  for (const auto& channel : others) {
    const std::size_t match = index.first_match(*channel);
    if (match == channel_index::none) {
      result.push_back(channel);
    } else {
      ++duplicates;
      if (options.prefer == "b") result[match]->Assign(*channel, true);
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
  kept_channels seen;
  for (const auto& channel : channels)
    if (seen.keep(*channel)) kept.push_back(channel);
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
