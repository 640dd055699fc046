// SPDX-License-Identifier: MIT
#pragma once

// The sound the simulated engine records: coded frames that real decoders
// accept, made by the engine itself. MPEG-1 Layer II carries a quiet tone,
// AC-3 silence; both at 48 kHz, stereo, 192 kbit/s.

#include <cstdint>
#include <vector>

namespace selvane::sim::audio {

inline constexpr int sample_rate = 48'000;
inline constexpr int bit_rate = 192'000;

// Samples of one frame, per channel.
inline constexpr int layer2_samples = 1152;
inline constexpr int ac3_samples = 1536;

// Bytes of one frame: 144 * bit rate / sample rate for Layer II, two bytes
// a 16-bit word, bit rate / 500 words, for AC-3.
inline constexpr std::size_t layer2_frame_size = 144 * bit_rate / sample_rate;
inline constexpr std::size_t ac3_frame_size = 2 * (bit_rate / 500);

// One Layer II frame: header without CRC, a tone in the lowest subband of
// both channels, the rest of the allocation zero. Every frame is the same,
// so the tone continues from frame to frame.
[[nodiscard]] const std::vector<std::uint8_t>& layer2_frame();

// One AC-3 frame: syncinfo, bit stream information of a 2/0 programme and
// six audio blocks of silence (no mantissa bits, no dither), with both CRCs.
[[nodiscard]] const std::vector<std::uint8_t>& ac3_frame();

// CRC-16 of AC-3: polynomial x^16 + x^15 + x^2 + 1, zero first, not
// reflected. Over a part of a frame that ends with its CRC it gives 0.
[[nodiscard]] std::uint16_t crc16_ac3(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0);

}  // namespace selvane::sim::audio
