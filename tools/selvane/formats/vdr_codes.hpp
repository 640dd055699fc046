// SPDX-License-Identifier: MIT
#pragma once

// VDR's numbers of the values of a channels.conf line, which its reader and
// its writer share (formats/vdr_format.cpp describes the line).

#include <utility>

#include "formats/format_table.hpp"
#include "selvane/model/channel.hpp"
#include "sim/world/modulation.hpp"

namespace selvane::tool {

inline constexpr int vdr_automatic = 999;

// VDR's code rate numbers: the rate's digits; 0 is none.
inline constexpr std::pair<int, SelvaneEngine::EFecValues> vdr_fec_codes[] = {
    {vdr_automatic, SelvaneEngine::EFecValues::FEC_AUTO}, {12, SelvaneEngine::EFecValues::FEC_1_2},
    {23, SelvaneEngine::EFecValues::FEC_2_3},            {34, SelvaneEngine::EFecValues::FEC_3_4},
    {35, SelvaneEngine::EFecValues::FEC_3_5},            {45, SelvaneEngine::EFecValues::FEC_4_5},
    {56, SelvaneEngine::EFecValues::FEC_5_6},            {78, SelvaneEngine::EFecValues::FEC_7_8},
    {89, SelvaneEngine::EFecValues::FEC_8_9},
};

// VDR's modulation numbers; 999, automatic, is Qam 0.
inline constexpr std::pair<int, sim::modulation_scheme> vdr_modulation_codes[] = {
    {2, sim::modulation_scheme::qpsk},   {5, sim::modulation_scheme::psk8},     {6, sim::modulation_scheme::apsk16},
    {7, sim::modulation_scheme::apsk32}, {16, sim::modulation_scheme::qam16},   {32, sim::modulation_scheme::qam32},
    {64, sim::modulation_scheme::qam64}, {128, sim::modulation_scheme::qam128}, {256, sim::modulation_scheme::qam256},
};

// The lines of `channels`, with the numbering separators VDR needs.
void write_vdr(const ChFormat::ChannelList& channels, conversion& how, text_sink& out);

}  // namespace selvane::tool
