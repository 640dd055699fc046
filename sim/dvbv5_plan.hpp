// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Satellite transponder plans in the dvbv5 format of Linux's dvb-tools, as
/// Debian's dtv-scan-tables installs them (/usr/share/dvb/dvb-s/Astra-19.2E):
///
/// @code{.unparsed}
///   # comment
///   [SES]
///           DELIVERY_SYSTEM = DVBS2
///           FREQUENCY = 10994000        (kHz)
///           POLARIZATION = HORIZONTAL
///           SYMBOL_RATE = 22000000      (symbols per second)
///           INNER_FEC = 2/3
///           MODULATION = PSK/8
/// @endcode
///
/// Each section is one transponder. The reader takes the keys the world has a
/// place for (the six above); any other key is ignored. A section becomes an
/// entry only when it is a DVB-S or DVB-S2 transponder with a frequency, a
/// symbol rate and a polarisation, and every key it gives reads well; any
/// other section is rejected alone and the rest of the file still counts.
/// Keys and values are read without regard to case.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "world.hpp"  // beside it, here and where it is installed

namespace selvane::sim {

/// One transponder of a plan: the world's transponder record with its tuning
/// values in the world's units (frequency in kHz, symbol rate in kSym/s, Qam
/// numbered as sim/modulation.hpp says), and the name of its section (for most
/// sections of the package a provider: "SES", "Sky UK"; else "CHANNEL").
struct plan_entry {
  world_transponder transponder;  ///< network DVB_S; no ids, signal or services yet
  std::u16string label;           ///< at most max_plan_label code units
};

/// Whether a plan file was there to read.
enum class plan_status {
  read,        ///< the file was read; `entries` holds what it gave, maybe nothing
  not_found,   ///< no file of that name
  unreadable,  ///< there, but not a regular file, or reading it failed
  too_large,   ///< longer than max_plan_bytes; nothing of it is used
};

/// What a plan text or file gave.
struct dvbv5_plan {
  plan_status status = plan_status::read;  ///< whether there was a file to read
  std::vector<plan_entry> entries;  ///< in file order
  std::size_t rejected = 0;         ///< sections that gave no entry
  bool truncated = false;           ///< more than max_plan_entries: the first ones are kept
};

/// Bytes read of one plan file at most (the package's largest is about 40 KB and
/// 200 transponders).
inline constexpr std::size_t max_plan_bytes = std::size_t{1} << 20;
/// Entries kept of one plan; past them the plan is truncated.
inline constexpr std::size_t max_plan_entries = 800;
/// A line longer than this rejects the section it is in (comments aside).
inline constexpr std::size_t max_plan_line = 512;
/// Code units kept of a section's name.
inline constexpr std::size_t max_plan_label = 40;

/// Reads plan text. Never fails as a whole: what cannot be read is rejected
/// section by section.
[[nodiscard]] dvbv5_plan parse_dvbv5_plan(std::string_view text);

/// Reads a plan file; its status says whether there was a file to read.
[[nodiscard]] dvbv5_plan read_dvbv5_plan(const std::filesystem::path& file);

}  // namespace selvane::sim
