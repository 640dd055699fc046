// SPDX-License-Identifier: MIT
// selvane convert IN OUT: a channel list from one format into another.

#include <CLI/CLI.hpp>

#include "channel_files.hpp"
#include "commands.hpp"
#include "formats/format_table.hpp"
#include "formats/json_format.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

// Bound to the command line by add_convert_command. An empty from, to or charset means that the
// option was not given.
struct convert_options {
  std::string input;
  std::string output;
  std::string from;
  std::string to;
  bool accept_loss = false;
  std::string charset;
  // Travels through the whole conversion: the options set rtp and units, then reader and writer
  // add their losses and the writer leaves its count in written. That is why convert() takes its
  // options by non-const reference.
  conversion how;
};

// Takes a plain function pointer, so the predicate has to be a lambda without captures, like the
// two in pick(). The names come out in table order, separated by commas.
std::string format_names(bool (*has)(const channel_format&)) {
  std::string names;
  for (const auto& format : channel_formats())
    if (has(format)) names.append(names.empty() ? "" : ", ").append(format.name);
  return names;
}

// A format named by option wins over the one the file name suggests, and a standard stream has no
// name to go by, so it needs the option. The last line dereferences the pointer, which relies on
// fail_usage() not returning.
const channel_format& pick(const std::string& named, const std::string& file, const char* option) {
  // Tells the two options apart by their third character: "--from" has 'f' there and "--to" has
  // 't'. Renaming either option would silently swap the wording of the messages.
  const bool input = option[2] == 'f';
  if (named.empty() && is_standard_stream(file))
    fail_usage(std::string("name the format of standard ") + (input ? "input" : "output") + " with " + option);
  const channel_format* format = named.empty() ? format_of_file(file) : format_named(named);
  const auto readable = [](const channel_format& f) { return f.read != nullptr; };
  const auto writable = [](const channel_format& f) { return f.write != nullptr; };
  if (!named.empty() && !format) {
    // dvb-format-convert's CHANNEL is the initial tuning file of dvb-apps'
    // scan: transponders, not channels.
    std::string folded = named;
    // Folds ASCII letters only, independent of the locale, so "CHANNEL" and "Channel" both get the
    // explanation below.
    for (char& c : folded) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const std::string why = folded == "channel"
                                ? " (dvb-format-convert's CHANNEL, a list of transponders to scan, is not a channel list)"
                                : "";
    fail_usage(std::string(option) + " " + named + ": not a format of selvane convert" + why + "; " +
               (input ? "it reads " + format_names(readable) : "it writes " + format_names(writable)));
  }
  if (!format) fail_usage("cannot tell the format of " + file + "; name it with " + option);
  return *format;
}

std::string shown(const std::string& file, const char* stream) {
  return is_standard_stream(file) ? std::string(stream) : file;
}

// What of a database does not come back from its JSON as it is. The layout
// is compared with what the saver makes of the channels as read; what the
// JSON itself cannot carry or its reader refuses is found field by field,
// without making the JSON a second time and reading it back. Standard
// input is read once, so its layout is not compared.
void check_way_back(const std::string& input, const ChFormat::ChannelList& channels) {
  const std::string name = is_standard_stream(input) ? std::string("standard input") : database_file(input);
  std::optional<std::uint64_t> offset;
  // Stays empty when the layouts agree or the input is a stream; the loop below can then still
  // supply an offset of its own.
  if (!is_standard_stream(input)) offset = layout_difference(input, channels);
  constexpr std::uint64_t record_size = sizeof(ChListFormat::TChannelInfoStruct);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (const auto byte = first_byte_not_carried(*channels[i])) {
      // Turns a byte within a record into a byte of the file: for channel 2 and byte 10 that is
      // the header, two whole records and 10 more.
      const std::uint64_t at = sizeof(ChListFormat::TStorageFileHeader) + i * record_size + *byte;
      // Keeps the smaller of the two offsets, since the note promises the first difference.
      // Records lie in channel order, so the first channel with such a byte has the lowest offset
      // and the search can stop there.
      if (!offset || at < *offset) offset = at;
      break;
    }
  }
  if (offset)
    note(name + " does not come back from JSON byte for byte (first difference at byte " +
         std::to_string(*offset) + "): it is not laid out as the library writes it, or a text is not valid "
         "UTF-16; converting the JSON back gives the library's layout");
  // A separate pass, because a refused value is a different problem from a changed byte: the file
  // may match its layout exactly and still give JSON that cannot be read back. One example is
  // reported, with channels counted from 0.
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const std::string refused = refused_value(*channels[i]);
    if (refused.empty()) continue;
    note(name + ": channel " + std::to_string(i) + " has " + refused +
         ", which no channel has (PIDs are 0 to 8191, frequencies not negative): the JSON does not convert back "
         "until it is mended");
    break;
  }
}

// Checks formats and file names before anything is read, so a usage mistake costs no work and
// touches no output.
void convert(convert_options& options) {
  const channel_format& from = pick(options.from, options.input, "--from");
  const channel_format& to = pick(options.to, options.output, "--to");
  // pick() accepts a format that goes one way only, so the direction is checked here before its
  // function pointer is called.
  if (!from.read) fail_usage(std::string(from.name) + " is an output format only");
  if (!to.write) fail_usage(std::string(to.name) + " is an input format only");
  const bool streams = is_standard_stream(options.input) || is_standard_stream(options.output);
  // Compares the files rather than their spelling, and only when both ends are files, as a stream
  // has no path to compare.
  if (!streams && same_file(options.input, options.output)) fail_usage(options.output + " is the input; name another output");
  conversion& how = options.how;
  // Has to come before from.read(), which is where the text of the input gets decoded.
  set_text_charset(options.charset);
  const ChFormat::ChannelList channels = from.read(options.input, how);
  const std::string input = shown(options.input, "standard input");
  const std::string output = shown(options.output, "standard output");
  // Nothing read is never written over anything: a list of the wrong format
  // reads as no channels. What the reader passed over says why.
  if (channels.empty()) {
    // The notes go out first because fail_input() ends the command, and they may explain why
    // nothing was recognised.
    for (const std::string& line : how.losses.lines()) note(line);
    fail_input(input + ": no channel read; is it " + std::string(from.description) + "? (--from names the format)");
  }
  if (from.name == "dat" && to.name == "json") check_way_back(options.input, channels);
  // Written as made, into the temporary file of the output's replacement;
  // what the writer could not carry is known only once it is done.
  const std::string target =
      to.name == "dat" && !is_standard_stream(options.output) ? database_file(options.output) : options.output;
  // The callback's result decides whether the output is kept. It can be computed only after
  // to.write() has filled how.written and how.losses, so the writing comes first and the verdict
  // last.
  const bool written = write_output_as_made(target, [&](text_sink& out) {
    to.write(channels, how, out);
    for (const std::string& line : how.losses.lines()) note(line);
    // Writing no channel is refused even with --accept-loss; that option lifts only the objection
    // to lost values.
    return how.written > 0 && (how.losses.count(outcome::lost) == 0 || options.accept_loss);
  });
  // Tested before the losses, so that an output without channels is reported as such and not as a
  // number of lost values.
  if (!written && how.written == 0) fail_input("nothing written: " + output + " would hold no channel");
  if (!written)
    fail_input("nothing written: " + std::to_string(how.losses.count(outcome::lost)) +
               " values would be lost or changed (listed above); --accept-loss writes " + output + " without them");
  std::string counts;
  for (const outcome_row& row : outcomes) {
    const std::uint64_t values = how.losses.count(row.kind);
    // Implied values are left out of the summary, as are kinds with a count of zero. The first
    // kind is joined with "; " and later ones with ", ", so the list reads as a tail to the
    // sentence below.
    if (row.kind != outcome::implied && values != 0)
      counts.append(counts.empty() ? "; " : ", ").append(std::to_string(values)).append(" values ").append(row.counted);
  }
  note("wrote " + std::to_string(how.written) + " of " + std::to_string(channels.size()) + " channels from " + input +
       " (" + std::string(from.name) + ") to " + output + " (" + std::string(to.name) + ")" + counts);
}

}  // namespace

// The format list and the loss rules in the help are built from the same tables the conversion
// uses, so a new row shows up here without further edits.
void add_convert_command(CLI::App& app) {
  auto options = std::make_shared<convert_options>();
  auto* command = app.add_subcommand("convert", "convert a channel list between formats");
  command->add_option("IN", options->input, "the list to read; - for standard input")->required();
  command->add_option("OUT", options->output, "the list to write; - for standard output")->required();
  std::string formats = "Formats (taken from the file names unless --from/--to name them):\n";
  for (const auto& format : channel_formats()) {
    std::string suffixes;
    for (const auto suffix : format.suffixes) suffixes.append(suffixes.empty() ? "" : " ").append(suffix);
    if (suffixes.empty()) suffixes = "named only by --from/--to";
    formats.append("  ").append(format.name).append("  ").append(format.description).append(" (").append(suffixes);
    formats.append(")").append(format.read ? "" : ", output only").append("\n");
  }
  command->add_option("--from", options->from, "format of IN, in any case (DVBV5, ZAP, VDR as dvb-format-convert names them)");
  command->add_option("--to", options->to, "format of OUT, in any case");
  command->add_flag("--rtp", options->how.rtp,
                    "M3U output: rtp://@ URLs for every channel (one read from an rtp:// URL keeps it anyway)");
  // IsMember turns an unknown character set away during parsing, before convert() runs.
  command->add_option("--charset", options->charset,
                      "character set of a text IN that is not UTF-8 (default: ISO-8859-1, with a note)")
      ->check(CLI::IsMember(text_charsets()));
  command->add_flag("--accept-loss", options->accept_loss,
                    "write OUT even when values of IN that it could hold are lost or changed (each kind is listed)");
  std::string rule = "\nWhat a conversion cannot carry:\n";
  for (const outcome_row& row : outcomes) rule.append("  - ").append(row.rule).append("\n");
  add_unit_options(*command, options->how.units);
  command->footer(formats + rule + units_help +
                  "\nExample:\n  selvane convert ~/player/ channels.json\n  selvane convert channels.json "
                  "restored/Channels.dat\n  selvane convert Channels.dat iptv.m3u --rtp");
  // Capturing the shared pointer by value keeps the options alive until the parser calls back,
  // after this function has returned.
  command->callback([options] { convert(*options); });
}

}  // namespace selvane::tool
