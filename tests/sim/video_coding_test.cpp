// SPDX-License-Identifier: MIT
// The simulated engine's pictures: the bit writer under both coders, the
// font and the test card, and the structure of the H.264 and MPEG-2 video
// access units it codes them into.

#include "sim/media/video_coding.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/media/bit_writer.hpp"
#include "sim/media/font.hpp"
#include "sim/media/test_card.hpp"

namespace selvane::sim::video {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- The bit writer ---------------------------------------------------------

// What a writer holds, as '0' and '1', its unfinished byte included.
std::string bit_text(bit_writer writer) {
  // The count is taken before the padding, which would add to it. The writer comes in by value, so
  // the caller's own stays unpadded and can go on being written after a look at its text.
  const std::size_t count = writer.bit_count();
  writer.align_with_zeros();
  std::string text;
  // Bits are read most significant first: bit 10 is in byte 1, shifted down by 7 - 2 = 5.
  for (std::size_t i = 0; i < count; ++i) text += ((writer.bytes()[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
  return text;
}

TEST(VideoBitWriter, ExpGolombCodesAreTheStandardTable) {
  struct Case {
    std::uint32_t value;
    std::string bits;
  };
  // A ue code is value + 1 in binary, led by one zero fewer than it has digits: 25 gives 26,
  // 11010, so four zeros go before it. The last case is the largest a 32-bit value + 1 can hold;
  // its code has 63 bits, more than one 32-bit field can take.
  const Case unsigned_cases[] = {
      {0, "1"},       {1, "010"},     {2, "011"},       {3, "00100"},
      {6, "00111"},   {7, "0001000"}, {8, "0001001"},   {25, "000011010"},  // I_PCM's mb_type
      {254, "000000011111111"},       {1619, "000000000011001010100"},      // 720x576 in macroblocks, less one
      {0xFFFFFFFE, std::string(31, '0') + std::string(32, '1')}};
  for (const Case& c : unsigned_cases) {
    bit_writer w;
    w.put_ue(c.value);
    EXPECT_EQ(bit_text(w), c.bits) << "ue(" << c.value << ")";
  }
  struct SignedCase {
    std::int32_t value;
    const char* bits;
  };
  // A signed value v is mapped to an unsigned one first: 2v - 1 when positive, -2v otherwise. So
  // -26 becomes 52, and 53 is 110101 with five zeros before it.
  const SignedCase signed_cases[] = {{0, "1"},        {1, "010"},       {-1, "011"},    {2, "00100"},
                                     {-2, "00101"},   {3, "00110"},     {-26, "00000110101"}};
  for (const SignedCase& c : signed_cases) {
    bit_writer w;
    w.put_se(c.value);
    EXPECT_EQ(bit_text(w), c.bits) << "se(" << c.value << ")";
  }
}

TEST(VideoBitWriter, FieldsAlignmentAndTrailingBitsLineUp) {
  bit_writer w;
  w.put(0b101, 3);
  w.put_bit(false);
  // The 20 bits start in the middle of a byte and end on a boundary: 3 + 1 + 20 = 24, the bytes AA
  // BC DE.
  w.put(0xABCDE, 20);
  EXPECT_EQ(bit_text(w), "101010101011110011011110");
  EXPECT_TRUE(w.aligned());
  w.put_bit(true);
  // The single 1 bit pushes 01011010 one place on: 10101101 is AD, and its last 0 opens the fifth
  // byte. The trailing bits then add a 1 and six zeros, which makes that byte 0x40.
  w.put_byte(0x5A);  // off the boundary it still goes in bit by bit
  EXPECT_FALSE(w.aligned());
  w.put_trailing_bits();
  EXPECT_EQ(w.bytes(), (Bytes{0xAA, 0xBC, 0xDE, 0xAD, 0x40}));
  w.align_with_zeros();  // already aligned: nothing added
  EXPECT_EQ(w.bit_count(), 40u);
}

TEST(VideoBitWriter, EmulationPreventionEscapesEveryStartCodePrefix) {
  struct Case {
    const char* what;
    Bytes rbsp;
    Bytes payload;
  };
  // An 03 goes in wherever two zeros are followed by a byte of 3 or less, and after a payload that
  // ends in zero. The inserted 03 breaks the run, so five zeros need two escapes, and a 00 00 that
  // follows an escape is counted anew.
  const Case cases[] = {
      {"00 00 00", {0x00, 0x00, 0x00, 0x07}, {0x00, 0x00, 0x03, 0x00, 0x07}},
      {"00 00 01", {0x00, 0x00, 0x01}, {0x00, 0x00, 0x03, 0x01}},
      {"00 00 02", {0x11, 0x00, 0x00, 0x02}, {0x11, 0x00, 0x00, 0x03, 0x02}},
      {"00 00 03", {0x00, 0x00, 0x03, 0x00, 0x00, 0x05}, {0x00, 0x00, 0x03, 0x03, 0x00, 0x00, 0x05}},
      {"00 00 04 stays", {0x00, 0x00, 0x04, 0x00, 0x00, 0xFF}, {0x00, 0x00, 0x04, 0x00, 0x00, 0xFF}},
      {"a run of zeros", {0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
       {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x80}},
      {"the counting restarts after an escape", {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01},
       {0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x03, 0x01}},
      {"a final zero", {0x80, 0x00}, {0x80, 0x00, 0x03}},
      {"zeros apart", {0x00, 0x10, 0x00, 0x01}, {0x00, 0x10, 0x00, 0x01}},
  };
  for (const Case& c : cases) {
    Bytes out{0x65};  // what is there already stays
    append_escaped(out, c.rbsp);
    Bytes expected{0x65};
    expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    EXPECT_EQ(out, expected) << c.what;
  }
}

// --- Access units -------------------------------------------------------------

struct NalUnit {
  std::uint8_t type = 0;
  std::uint8_t ref_idc = 0;
  Bytes rbsp;  // emulation prevention bytes taken out
};

// The NAL units of an Annex B byte stream, each after a start code.
std::vector<NalUnit> nal_units(const Bytes& stream) {
  // Offsets of the header bytes, just past each 00 00 01. A four-byte start code is matched by its
  // last three bytes and so gives the same kind of offset.
  std::vector<std::size_t> starts;
  // Written as a sum because size() - 3 would wrap round for a stream shorter than three bytes.
  for (std::size_t i = 0; i + 3 <= stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i + 3);
  }
  std::vector<NalUnit> units;
  for (std::size_t n = 0; n < starts.size(); ++n) {
    // A unit ends where the next 00 00 01 begins, or with the stream. Zeros before that point can
    // be dropped without loss, since a payload ends in its stop bit or in an escape byte and so
    // never in zero.
    std::size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : stream.size();
    while (end > starts[n] && stream[end - 1] == 0) --end;  // the next start code's zero_byte
    NalUnit unit;
    // The header byte holds the type in its low five bits and ref_idc above them: 0x65 is type 5
    // with ref_idc 3.
    unit.type = stream[starts[n]] & 0x1F;
    unit.ref_idc = static_cast<std::uint8_t>(stream[starts[n]] >> 5);
    // Zeros seen in a row so far. It goes back to 0 when an escape byte is dropped, as the writing
    // side does, so that 00 00 03 00 00 03 loses both of its 03 bytes.
    int zeros = 0;
    for (std::size_t i = starts[n] + 1; i < end; ++i) {
      if (zeros >= 2 && stream[i] == 0x03) {
        zeros = 0;
        continue;
      }
      unit.rbsp.push_back(stream[i]);
      zeros = stream[i] == 0 ? zeros + 1 : 0;
    }
    units.push_back(unit);
  }
  return units;
}

// Just the types, so that one comparison checks which units there are and in what order.
std::vector<std::uint8_t> nal_types(const std::vector<NalUnit>& units) {
  std::vector<std::uint8_t> types;
  for (const NalUnit& u : units) types.push_back(u.type);
  return types;
}

// Reads bits most significant first, in the order the syntax elements were written. It keeps a
// reference, so the bytes must outlive it. Reading past the end gives zeros and sets a flag that
// stays set, so a test can read a whole header and ask about overrun() once.
class BitReader {
 public:
  explicit BitReader(const Bytes& bytes) : bytes_(bytes) {}
  std::uint32_t bits(int count) {
    // A count of 0 reads nothing and gives 0, which ue() needs for the one-bit code of 0. Up to 32
    // bits fit.
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | bit();
    return value;
  }
  std::uint32_t bit() {
    if (at_ / 8 >= bytes_.size()) {
      overrun_ = true;
      return 0;
    }
    const std::uint32_t b = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1U;
    ++at_;
    return b;
  }
  // Counts zeros up to the first 1, which the loop consumes, then reads as many bits again: 00101
  // has two zeros, so 4 - 1 + 01 = 4. The loop stops at an overrun or at 32 zeros, so broken data
  // can't hang it, and the shift is done in 64 bits because 32 places would be too many for a
  // 32-bit one.
  std::uint32_t ue() {
    int zeros = 0;
    while (bit() == 0 && !overrun_ && zeros < 32) ++zeros;
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + bits(zeros));
  }
  [[nodiscard]] bool overrun() const { return overrun_; }
  [[nodiscard]] std::size_t position() const { return at_; }

 private:
  const Bytes& bytes_;
  std::size_t at_ = 0;
  bool overrun_ = false;
};

// Four macroblocks of known colours: white, red, green and blue at 100%.
rgb_picture quadrants() {
  // 32x32 is two macroblocks by two, with no cropping or padding to cloud what the samples should
  // be.
  rgb_picture p{32, 32, Bytes(32 * 32 * 3)};
  const std::uint8_t colours[4][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The colour index is the macroblock's number in raster order: x = 20, y = 5 is 1, red; x =
      // 3, y = 20 is 2, green.
      const std::uint8_t* c = colours[(y / 16) * 2 + x / 16];
      for (int i = 0; i < 3; ++i) p.rgb[static_cast<std::size_t>((y * 32 + x) * 3 + i)] = c[i];
    }
  }
  return p;
}

// The parentheses pick the constructor that takes a count and a value; braces would ask for a list
// of two bytes.
Bytes repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// One encoder codes all five pictures, since the numbering under test is carried from one to the
// next. A null picture asks for a repeat of the last one.
TEST(VideoH264, AKeyPictureIsDelimiterParameterSetsAndAnIdrSliceAndARepeatAFewBytes) {
  encoder coder({codec_kind::h264, 720, 576, 25});
  const rgb_picture card = test_card(720, 576, u"Rhein TV", "12:00:00");
  struct Step {
    const rgb_picture* picture;
    bool key;
    std::vector<std::uint8_t> types;
  };
  // The types are 9 access unit delimiter, 7 sequence and 8 picture parameter set, 5 IDR slice and
  // 1 non-IDR slice. The fourth step hands in the same card again: a picture given is coded as a
  // key picture even if nothing in it has changed.
  const Step steps[] = {{&card, true, {9, 7, 8, 5}}, {nullptr, false, {9, 1}}, {nullptr, false, {9, 1}},
                        {&card, true, {9, 7, 8, 5}}, {nullptr, false, {9, 1}}};
  // No IDR picture can have this id, as the standard stops at 65535, so the first comparison below
  // passes whatever id the encoder starts with.
  std::uint32_t idr_pic_id = 0xFFFFFFFF;
  std::uint32_t frame_num = 0;
  for (std::size_t n = 0; n < std::size(steps); ++n) {
    const access_unit unit = coder.encode(steps[n].picture);
    SCOPED_TRACE("picture " + std::to_string(n));
    EXPECT_EQ(unit.key, steps[n].key);
    ASSERT_GE(unit.bytes.size(), 4u);
    EXPECT_EQ(Bytes(unit.bytes.begin(), unit.bytes.begin() + 4), (Bytes{0, 0, 0, 1}));
    const std::vector<NalUnit> units = nal_units(unit.bytes);
    // An ASSERT, because the lines below index the units and take the last one as the slice.
    ASSERT_EQ(nal_types(units), steps[n].types);
    // primary_pic_type: I only, or I and P
    EXPECT_EQ(units[0].rbsp, (Bytes{static_cast<std::uint8_t>(steps[n].key ? 0x10 : 0x30)}));
    const NalUnit& slice = units.back();
    EXPECT_NE(slice.ref_idc, 0) << "every picture is a reference, as order count type 2 needs";
    // Each read moves the reader on, so these lines must stay in the order of the slice header's
    // syntax, even those whose value isn't checked.
    BitReader header(slice.rbsp);
    EXPECT_EQ(header.ue(), 0u);                          // first_mb_in_slice
    EXPECT_EQ(header.ue(), steps[n].key ? 7u : 5u);      // slice_type: I or P
    EXPECT_EQ(header.ue(), 0u);                          // pic_parameter_set_id
    // 16 bits wide because the sequence parameter set announces a log2_max_frame_num of 16, which
    // its own test checks.
    const std::uint32_t number = header.bits(16);        // frame_num
    if (steps[n].key) {
      EXPECT_EQ(number, 0u);
      // Only IDR slices have this field; in the other branch the header goes straight on to the
      // reference flags.
      const std::uint32_t id = header.ue();
      EXPECT_NE(id, idr_pic_id) << "consecutive IDR pictures share an id";
      idr_pic_id = id;
      // 720x576 is 45 x 36 = 1620 macroblocks, each with 256 + 64 + 64 = 384 bytes of raw samples,
      // 622080 in all. The upper bound leaves 8000 bytes for macroblock types and their alignment
      // (two bytes each, 3240), headers and escapes.
      EXPECT_GT(unit.bytes.size(), 1620u * 384);
      EXPECT_LT(unit.bytes.size(), 1620u * 384 + 8000);
    } else {
      // Numbers go up by one from the picture before and start again at a key picture: 0, 1, 2, 0,
      // 1 over the five steps.
      EXPECT_EQ(number, frame_num + 1);
      EXPECT_EQ(header.bits(2), 0u);  // no override of the reference count, no list change
      EXPECT_EQ(header.bits(1), 0u);  // adaptive_ref_pic_marking_mode_flag
      // This is a signed code, but signed and unsigned codes have the same lengths, so ue() steps
      // over it correctly while its value is ignored.
      header.ue();                    // slice_qp_delta
      EXPECT_EQ(header.ue(), 1u);     // disable_deblocking_filter_idc
      EXPECT_EQ(header.ue(), 1620u);  // mb_skip_run: the whole picture
      // Needed because several fields above are expected to be 0, which is also what the reader
      // gives past the end.
      EXPECT_FALSE(header.overrun());
      EXPECT_LE(unit.bytes.size(), 24u);
    }
    frame_num = number;
  }
}

TEST(VideoH264, TheSequenceParameterSetDescribesTheFormat) {
  struct Case {
    picture_format format;
    std::uint32_t level;
    std::uint32_t sar_width;  // 0: square pixels (aspect_ratio_idc 1)
    std::uint32_t sar_height;
    // With 4:2:0 chroma the cropping counts in steps of two samples. 100x50 is coded as 112x64, so
    // 12 / 2 = 6 and 14 / 2 = 7; 1080 lines are coded as 1088, so 8 / 2 = 4.
    std::uint32_t crop_right;  // in pairs of samples
    std::uint32_t crop_bottom;
  };
  // Levels are ten times their number, so 13 is level 1.3. The two sample shapes both make a 4:3
  // picture: 720 x 16 / 15 = 768 by 576, and 352 x 12 / 11 = 384 by 288.
  const Case cases[] = {{{codec_kind::h264, 720, 576, 25}, 30, 16, 15, 0, 0},
                        {{codec_kind::h264, 352, 288, 30}, 13, 12, 11, 0, 0},
                        {{codec_kind::h264, 1280, 720, 50}, 32, 0, 0, 0, 0},
                        // 25 Mbit a key picture: more than level 4's buffer
                        {{codec_kind::h264, 1920, 1080, 25}, 41, 0, 0, 0, 4},
                        {{codec_kind::h264, 100, 50, 10}, 10, 0, 0, 6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format.width) + "x" + std::to_string(c.format.height));
    encoder coder(c.format);
    // A new encoder has nothing to repeat, so even a null picture gives a key picture and with it
    // the parameter sets.
    const std::vector<NalUnit> units = nal_units(coder.encode(nullptr).bytes);
    ASSERT_EQ(nal_types(units), (std::vector<std::uint8_t>{9, 7, 8, 5}));
    BitReader sps(units[1].rbsp);
    EXPECT_EQ(sps.bits(8), 66u);    // profile_idc: Baseline
    EXPECT_EQ(sps.bits(8), 0xC0u);  // constraint_set0 and 1: Constrained Baseline
    EXPECT_EQ(sps.bits(8), c.level);
    EXPECT_EQ(sps.ue(), 0u);  // seq_parameter_set_id
    // The field holds the value less 4, so 12 is expected in the stream.
    const std::uint32_t log2_max_frame_num = sps.ue() + 4;
    EXPECT_EQ(log2_max_frame_num, 16u);
    EXPECT_EQ(sps.ue(), 2u);  // pic_order_cnt_type
    EXPECT_EQ(sps.ue(), 1u);  // max_num_ref_frames
    // gaps_in_frame_num_value_allowed_flag: no number may be left out, in keeping with the count
    // by one in the slices.
    EXPECT_EQ(sps.bit(), 0u);
    // Sizes are coded in macroblocks less one: 44 gives 45 x 16 = 720. The height can be worked
    // out in the same way only because frame_mbs_only, checked next, is set.
    const std::uint32_t coded_width = (sps.ue() + 1) * 16;
    const std::uint32_t coded_height = (sps.ue() + 1) * 16;
    EXPECT_EQ(sps.bits(2), 0b11u);  // frame_mbs_only, direct_8x8_inference
    // The offsets come as left, right, top, bottom. Left and top are 0, so the picture sits in the
    // top left corner of the coded area and the padding is on the other two sides.
    if (sps.bit() != 0) {           // frame_cropping_flag
      EXPECT_EQ(sps.ue(), 0u);
      EXPECT_EQ(sps.ue(), c.crop_right);
      EXPECT_EQ(sps.ue(), 0u);
      EXPECT_EQ(sps.ue(), c.crop_bottom);
    } else {
      // Without the flag no cropping may have been expected. Both counts are unsigned, so a sum of
      // 0 means that each is 0.
      EXPECT_EQ(c.crop_right + c.crop_bottom, 0u);
    }
    // What is left after cropping must be the size asked for, whichever branch was taken.
    EXPECT_EQ(coded_width - 2 * c.crop_right, static_cast<std::uint32_t>(c.format.width));
    EXPECT_EQ(coded_height - 2 * c.crop_bottom, static_cast<std::uint32_t>(c.format.height));
    EXPECT_EQ(sps.bit(), 1u);        // vui_parameters_present_flag
    EXPECT_EQ(sps.bit(), 1u);        // aspect_ratio_info_present_flag
    if (c.sar_width == 0) {
      EXPECT_EQ(sps.bits(8), 1u);
    } else {
      EXPECT_EQ(sps.bits(8), 255u);  // Extended_SAR
      EXPECT_EQ(sps.bits(16), c.sar_width);
      EXPECT_EQ(sps.bits(16), c.sar_height);
    }
    EXPECT_EQ(sps.bit(), 0u);        // overscan_info_present_flag
    // video_signal_type_present_flag, video_format unspecified, limited range, colour description
    EXPECT_EQ(sps.bits(6), 0b110101u);
    // The colour primaries and transfer characteristics are read only to get to the matrix; their
    // values are left open here.
    sps.bits(8);
    sps.bits(8);
    EXPECT_EQ(sps.bits(8), 6u);  // matrix_coefficients: BT.601
    EXPECT_EQ(sps.bit(), 0u);    // chroma_loc_info_present_flag
    EXPECT_EQ(sps.bit(), 1u);    // timing_info_present_flag
    EXPECT_EQ(sps.bits(32), 1u);  // num_units_in_tick
    // A frame lasts two ticks in H.264, so 25 frames a second need a time scale of 50 with one
    // unit in a tick.
    EXPECT_EQ(sps.bits(32), static_cast<std::uint32_t>(2 * c.format.frames_per_second));  // time_scale
    EXPECT_EQ(sps.bit(), 1u);     // fixed_frame_rate_flag
    EXPECT_FALSE(sps.overrun());
  }
}

TEST(VideoH264, IPcmMacroblocksCarryBt601LimitedRangeSamples) {
  encoder coder({codec_kind::h264, 32, 32, 25});
  const rgb_picture picture = quadrants();
  const std::vector<NalUnit> units = nal_units(coder.encode(&picture).bytes);
  ASSERT_EQ(nal_types(units), (std::vector<std::uint8_t>{9, 7, 8, 5}));
  const Bytes& slice = units[3].rbsp;
  // Y, Cb, Cr of white, red, green and blue: BT.601's own values.
  const std::uint8_t samples[4][3] = {{235, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
  // Where the last macroblock found ended. Each search starts here, so finding all four in turn
  // also proves their order.
  std::size_t from = 0;
  for (std::size_t mb = 0; mb < 4; ++mb) {
    // A macroblock's samples as they lie in the stream: 256 of Y, then 64 each of Cb and Cr, 384
    // bytes of flat colour.
    Bytes expected = repeated(256, samples[mb][0]);
    const Bytes cb = repeated(64, samples[mb][1]);
    const Bytes cr = repeated(64, samples[mb][2]);
    expected.insert(expected.end(), cb.begin(), cb.end());
    expected.insert(expected.end(), cr.begin(), cr.end());
    const auto found = std::search(slice.begin() + static_cast<std::ptrdiff_t>(from), slice.end(), expected.begin(),
                                   expected.end());
    ASSERT_NE(found, slice.end()) << "macroblock " << mb << " in raster order";
    const auto at = static_cast<std::size_t>(found - slice.begin());
    // The first macroblock is left out because the slice header comes before it, and that need not
    // end on a byte boundary.
    if (mb > 0) {
      // Between two macroblocks: mb_type 25 (000011010), then zero bits to the byte boundary.
      EXPECT_EQ(Bytes(slice.begin() + static_cast<std::ptrdiff_t>(from), found), (Bytes{0x0D, 0x00}));
    }
    from = at + expected.size();
  }
  // Samples end on a byte boundary, so the stop bit and its seven zeros fill one byte of their
  // own, 0x80.
  EXPECT_EQ(slice.size() - from, 1u) << "rbsp_trailing_bits follow the last macroblock";
  EXPECT_EQ(slice.back(), 0x80);
}

// --- MPEG-2 video ---------------------------------------------------------------

struct StartCode {
  std::uint8_t value;
  std::size_t at;  // of the byte after the code's value
};

std::vector<StartCode> start_codes(const Bytes& bytes) {
  std::vector<StartCode> codes;
  // Four bytes must be left, not three as for NAL units, because the byte after the prefix is read
  // as the code's value.
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) codes.push_back({bytes[i + 3], i + 4});
  }
  return codes;
}

std::vector<std::uint8_t> code_values(const std::vector<StartCode>& codes) {
  std::vector<std::uint8_t> values;
  for (const StartCode& c : codes) values.push_back(c.value);
  return values;
}

// Adds one slice code for each row of macroblocks. A slice's start code is its row number counted
// from 1, so 576 lines give 1 to 36.
std::vector<std::uint8_t> with_slices(std::vector<std::uint8_t> head, int rows) {
  for (int row = 1; row <= rows; ++row) head.push_back(static_cast<std::uint8_t>(row));
  return head;
}

TEST(VideoMpeg2, AKeyPictureOpensASequenceAndAGroupAndARepeatIsAPPicture) {
  encoder coder({codec_kind::mpeg2, 720, 576, 25});
  const rgb_picture card = test_card(720, 576, u"Rhein TV", "12:00:00");
  // B3 sequence header, B5 its extension, B8 group of pictures, 00 picture header, B5 picture
  // coding extension. A repeat has just the last two before its slices.
  const std::vector<std::uint8_t> key_codes = with_slices({0xB3, 0xB5, 0xB8, 0x00, 0xB5}, 36);
  const std::vector<std::uint8_t> repeat_codes = with_slices({0x00, 0xB5}, 36);
  struct Step {
    const rgb_picture* picture;
    bool key;
    std::uint32_t temporal_reference;
  };
  // The temporal reference counts pictures within their group, so the fourth picture, which opens
  // a new group, is 0 again.
  const Step steps[] = {{&card, true, 0}, {nullptr, false, 1}, {nullptr, false, 2}, {&card, true, 0}, {nullptr, false, 1}};
  for (std::size_t n = 0; n < std::size(steps); ++n) {
    SCOPED_TRACE("picture " + std::to_string(n));
    const access_unit unit = coder.encode(steps[n].picture);
    EXPECT_EQ(unit.key, steps[n].key);
    const std::vector<StartCode> codes = start_codes(unit.bytes);
    // The fixed indexes into codes below depend on exactly this list.
    ASSERT_EQ(code_values(codes), steps[n].key ? key_codes : repeat_codes);
    ASSERT_EQ(codes[0].at, 4u) << "the unit begins with its first start code";
    const Bytes& b = unit.bytes;
    // The picture header is fourth in a key unit, after sequence header, extension and group, and
    // first in a repeat.
    const std::size_t picture = codes[steps[n].key ? 3 : 0].at;
    EXPECT_EQ((b[picture] << 2) | (b[picture + 1] >> 6), static_cast<int>(steps[n].temporal_reference));
    EXPECT_EQ((b[picture + 1] >> 3) & 7, steps[n].key ? 1 : 2);  // picture_coding_type
    const std::size_t coding_extension = codes[steps[n].key ? 4 : 1].at;
    EXPECT_EQ(b[coding_extension] >> 4, 8);  // picture coding extension
    // f_codes: none for an I picture, the smallest forward range for a P picture
    EXPECT_EQ(b[coding_extension] & 0x0F, steps[n].key ? 15 : 1);
    // The third byte holds the last f_code, two bits of DC precision and then the picture
    // structure in its lowest two bits.
    EXPECT_EQ(b[coding_extension + 2] & 0x03, 3) << "picture_structure: frame";
    if (steps[n].key) {
      // The upper bound asks for real compression: the raw 4:2:0 samples would take 622080 bytes.
      EXPECT_GT(b.size(), 2000u);
      EXPECT_LT(b.size(), 40000u);
      // A closed group: time code of picture 0 or 3 of the stream at 25 a second.
      const std::size_t group = codes[2].at;
      EXPECT_EQ(b[group + 3] & 0x40, 0x40) << "closed_gop";
      // The six bits of the picture count are split over two bytes, five low bits and then the top
      // bit of the next. Repeats count as pictures too, so the second group starts at 3.
      EXPECT_EQ(((b[group + 2] & 0x1F) << 1) | (b[group + 3] >> 7), n == 0 ? 0 : 3) << "time code pictures";
    } else {
      EXPECT_LT(b.size(), 400u);
    }
  }
}

TEST(VideoMpeg2, TheSequenceHeaderDescribesTheFormat) {
  struct Case {
    picture_format format;
    // The aspect code is the high four bits and the frame rate code the low four: 0x23 is 4:3 at
    // 25 a second, 0x16 square samples at 50.
    std::uint8_t aspect_and_rate;        // sequence header byte 7
    std::uint32_t bit_rate;              // bits a second
    // The high four bits are the profile, 4 for Main. The low four are the level, where a smaller
    // number is a higher level: 8 Main, 6 High 1440, 4 High.
    std::uint8_t profile_and_level;
  };
  const Case cases[] = {{{codec_kind::mpeg2, 720, 576, 25}, 0x23, 15'000'000, 0x48},
                        {{codec_kind::mpeg2, 704, 480, 30}, 0x25, 15'000'000, 0x48},
                        {{codec_kind::mpeg2, 1440, 1088, 50}, 0x16, 60'000'000, 0x46},
                        {{codec_kind::mpeg2, 1920, 1088, 24}, 0x12, 80'000'000, 0x44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format.width) + "x" + std::to_string(c.format.height));
    encoder coder(c.format);
    const Bytes b = coder.encode(nullptr).bytes;
    const std::vector<StartCode> codes = start_codes(b);
    ASSERT_GE(codes.size(), 2u);
    ASSERT_EQ(codes[0].value, 0xB3);
    const std::size_t h = codes[0].at;
    // Width and height are 12 bits each and share the middle byte: 720x576 is 2D0 and 240 in hex,
    // so the bytes are 2D 02 40.
    EXPECT_EQ((b[h] << 4) | (b[h + 1] >> 4), c.format.width);
    EXPECT_EQ(((b[h + 1] & 0x0F) << 8) | b[h + 2], c.format.height);
    EXPECT_EQ(b[h + 3], c.aspect_and_rate);
    // An 18-bit field in units of 400 bits a second: 15,000,000 is stored as 37500.
    const std::uint32_t rate_value = (std::uint32_t{b[h + 4]} << 10) | (std::uint32_t{b[h + 5]} << 2) | (b[h + 6] >> 6);
    EXPECT_EQ(rate_value * 400, c.bit_rate);
    EXPECT_EQ(b[h + 6] & 0x20, 0x20) << "marker_bit";
    ASSERT_EQ(codes[1].value, 0xB5);
    const std::size_t e = codes[1].at;
    EXPECT_EQ(b[e] >> 4, 1) << "sequence extension";
    // The eight bits start halfway through the first byte, after the extension's four-bit
    // identifier.
    EXPECT_EQ(((b[e] & 0x0F) << 4) | (b[e + 1] >> 4), c.profile_and_level);
    // The mask takes the progressive bit and the two chroma format bits, 1 and 01. The lowest bit
    // belongs to the width's extension and is left out.
    EXPECT_EQ(b[e + 1] & 0x0E, 0x0A) << "progressive, 4:2:0";
    EXPECT_EQ(b[e + 5] & 0x80, 0x80) << "low_delay";
  }
}

// --- Formats and bad input --------------------------------------------------------

TEST(VideoEncoder, FormatsAreBroughtWithinWhatTheCodersTake) {
  struct Case {
    picture_format asked;
    picture_format coded;
  };
  // Odd sizes go up to the next even one and sizes out of range to the nearest limit. MPEG-2 has a
  // fixed set of frame rates, so 27 becomes 25, 29 becomes 30 and 12 becomes 24. A codec value
  // outside the enumeration is coded as H.264.
  const Case cases[] = {
      {{codec_kind::h264, 720, 576, 25}, {codec_kind::h264, 720, 576, 25}},
      {{codec_kind::h264, 100, 50, 0}, {codec_kind::h264, 100, 50, 1}},
      {{codec_kind::h264, 101, 51, 25}, {codec_kind::h264, 102, 52, 25}},
      {{codec_kind::h264, -5, 99999, 500}, {codec_kind::h264, 16, 1152, 60}},
      {{codec_kind::mpeg2, 720, 576, 27}, {codec_kind::mpeg2, 720, 576, 25}},
      {{codec_kind::mpeg2, 1920, 1080, 29}, {codec_kind::mpeg2, 1920, 1080, 30}},
      {{codec_kind::mpeg2, 352, 288, 12}, {codec_kind::mpeg2, 352, 288, 24}},
      {{static_cast<codec_kind>(7), 64, 48, 50}, {codec_kind::h264, 64, 48, 50}},
  };
  for (const Case& c : cases) {
    // The format is settled in the constructor, so it can be asked for before any picture is
    // coded.
    const picture_format f = encoder(c.asked).format();
    EXPECT_EQ(f.codec, c.coded.codec);
    EXPECT_EQ(f.width, c.coded.width) << c.asked.width;
    EXPECT_EQ(f.height, c.coded.height) << c.asked.height;
    EXPECT_EQ(f.frames_per_second, c.coded.frames_per_second) << c.asked.frames_per_second;
  }
}

TEST(VideoEncoder, PicturesOfAnotherSizeAreSampledAndBrokenOnesAreBlack) {
  const rgb_picture small = quadrants();                       // 32x32
  rgb_picture large{64, 64, Bytes(64 * 64 * 3)};                // the same, twice as large
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      for (int i = 0; i < 3; ++i) {
        // Each small pixel becomes a 2x2 block. Whichever pixel of a block is sampled, the value
        // is the same, so the two streams can be compared byte for byte.
        large.rgb[static_cast<std::size_t>((y * 64 + x) * 3 + i)] =
            small.rgb[static_cast<std::size_t>(((y / 2) * 32 + x / 2) * 3 + i)];
      }
    }
  }
  // A new encoder for each picture, so that no numbering or earlier picture carries over and equal
  // pictures give equal bytes.
  const auto key_of = [](const rgb_picture* p) { return encoder({codec_kind::h264, 32, 32, 25}).encode(p).bytes; };
  EXPECT_EQ(key_of(&large), key_of(&small));

  const rgb_picture black{32, 32, Bytes(32 * 32 * 3, 0)};
  // One row too few, and white, so that any use of the pixels that are there would show against
  // black.
  const rgb_picture short_pixels{32, 32, Bytes(32 * 31 * 3, 0xFF)};
  const rgb_picture no_size{0, 32, Bytes(32 * 32 * 3, 0xFF)};
  // Two negative sides multiply to 1024, which fits the buffer, so a test of the product alone
  // would let this one through.
  const rgb_picture negative{-32, -32, Bytes(32 * 32 * 3, 0xFF)};
  EXPECT_EQ(key_of(&short_pixels), key_of(&black));
  EXPECT_EQ(key_of(&no_size), key_of(&black));
  EXPECT_EQ(key_of(&negative), key_of(&black));
  EXPECT_EQ(key_of(nullptr), key_of(&black)) << "a first picture that is none";
}

// --- The font and the test card -----------------------------------------------------

std::vector<std::uint8_t> rows_of(const font::glyph& g) { return {g.rows.begin(), g.rows.end()}; }

// The ten rows of five bits in one number.
std::uint64_t packed(const font::glyph& g) {
  // Ten rows of five bits make 50, so the shape fits in 64 bits and two glyphs have the same
  // number only if they look the same.
  std::uint64_t bits = 0;
  for (const std::uint8_t row : g.rows) bits = bits << font::glyph_width | row;
  return bits;
}

TEST(VideoFont, EveryGlyphIsItsOwnAndTheRestIsAQuestionMark) {
  std::set<std::uint64_t> seen;
  // Besides having a glyph, each character must have a shape not seen before: insert() reports
  // false in second for one already in the set.
  const auto own = [&](char32_t c) {
    EXPECT_TRUE(font::has_glyph(c)) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_TRUE(seen.insert(packed(font::glyph_of(c))).second)
        << "U+" << std::hex << static_cast<std::uint32_t>(c) << " looks like another character";
  };
  // The 95 printable ASCII characters, then the 64 from U+00C0 to U+00FF, all in the one set, so
  // an accented letter may not look like its base letter either.
  for (char32_t c = 0x20; c <= 0x7E; ++c) own(c);
  for (char32_t c = 0xC0; c <= 0xFF; ++c) own(c);
  // Only the space is blank.
  EXPECT_EQ(rows_of(font::glyph_of(U' ')), std::vector<std::uint8_t>(font::glyph_height, 0));

  for (const char32_t missing : {0x1FU, 0x7FU, 0xA0U, 0xBFU, 0x100U, 0x4E2DU, 0xFFFDU, 0x1F600U}) {
    // The list has the characters just outside both ranges, U+001F, U+007F, U+00BF and U+0100, and
    // some far beyond, one of them above 16 bits.
    EXPECT_FALSE(font::has_glyph(missing)) << std::hex << static_cast<std::uint32_t>(missing);
    EXPECT_EQ(rows_of(font::glyph_of(missing)), rows_of(font::glyph_of(U'?'))) << std::hex << static_cast<std::uint32_t>(missing);
  }
}

TEST(VideoFont, AccentedLettersAreTheirBaseLetterWithAMark) {
  struct Case {
    char32_t letter;
    char base;
    std::size_t mark_rows;  // the first of the two rows the mark takes
  };
  // Marks on capitals take rows 0 and 1; on small letters, which are lower in the cell, rows 2 and
  // 3.
  const Case cases[] = {{0xC4, 'A', 0}, {0xC9, 'E', 0}, {0xD1, 'N', 0}, {0xDC, 'U', 0},
                        {0xE4, 'a', 2}, {0xE9, 'e', 2}, {0xF1, 'n', 2}, {0xFF, 'y', 2}};
  for (const Case& c : cases) {
    const font::glyph accented = font::glyph_of(c.letter);
    const font::glyph base = font::glyph_of(static_cast<char32_t>(c.base));
    for (std::size_t row = 0; row < font::glyph_height; ++row) {
      // The mark's rows are skipped because they may differ from the base; the check after the
      // loop asks that something is lit in them.
      if (row == c.mark_rows || row == c.mark_rows + 1) continue;
      EXPECT_EQ(accented.rows[row], base.rows[row]) << std::hex << static_cast<std::uint32_t>(c.letter) << " row " << row;
    }
    EXPECT_NE(accented.rows[c.mark_rows] | accented.rows[c.mark_rows + 1], 0);
  }
  // The mark of a capital stands above it; the letter itself is whole.
  EXPECT_EQ(font::glyph_of(U'A').rows[0] | font::glyph_of(U'A').rows[1], 0);
  // A cedilla hangs below the baseline.
  EXPECT_EQ(font::glyph_of(U'C').rows[9], 0);
  // The cedilla goes below the letter and not in the rows above it, so it doesn't fit the table of
  // cases. The plain C leaves row 9 empty, so what is lit here is the mark.
  EXPECT_NE(font::glyph_of(0xC7).rows[9], 0);
}

// One pixel as 0xRRGGBB, the form of bar_colours. There is no range check: x and y must lie inside
// the picture.
std::uint32_t pixel(const rgb_picture& p, int x, int y) {
  const std::uint8_t* c =
      p.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 3;
  return std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
}

// Whether the text at `at` in `card` shows exactly the glyphs of `text`,
// white where a glyph is lit and black around it.
::testing::AssertionResult shows(const rgb_picture& card, const text_placement& at, std::u32string_view text) {
  // Goes through the text cell by cell and stops at the first pixel that is wrong, so a shifted
  // text gives one message and not thousands.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const font::glyph g = font::glyph_of(text[i]);
    for (int row = 0; row < font::glyph_height; ++row) {
      // The columns run to advance, not to the glyph's width, so any gap between characters is
      // checked to be black as well.
      for (int column = 0; column < font::advance; ++column) {
        const int x = at.x + (static_cast<int>(i) * font::advance + column) * at.scale;
        const int y = at.y + row * at.scale;
        // Both corners of the font pixel's square.
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + at.scale - 1, y + at.scale - 1}}) {
          // Two opposite corners are enough to catch a wrong scale or an offset of one pixel
          // without reading the whole square.
          const std::uint32_t expected = g.lit(column, row) ? 0xFFFFFF : 0x000000;
          if (pixel(card, px, py) != expected) {
            return ::testing::AssertionFailure() << "character " << i << " column " << column << " row " << row
                                                 << " at (" << px << ", " << py << ") is " << std::hex
                                                 << pixel(card, px, py);
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(VideoTestCard, BarsAndTheTextsStandWhereTheLayoutSays) {
  const rgb_picture card = test_card(720, 576, u"Rhein TV \u00C4", "21:07:45");
  ASSERT_EQ(card.width, 720);
  ASSERT_EQ(card.height, 576);
  ASSERT_EQ(card.rgb.size(), 720u * 576 * 3);
  // The counts are in characters, 10 for the name and 8 for the time. They must match the texts
  // above, or the layout would not be the one the card was drawn with.
  const test_card_layout layout = lay_out_test_card(720, 576, 10, 8);
  EXPECT_EQ(layout.bars_height, 384);
  // Eight bars of 90 pixels fill the 720. The first pixel in the top row and the last one in the
  // bottom row pin down each bar's edges.
  for (int bar = 0; bar < 8; ++bar) {
    EXPECT_EQ(pixel(card, bar * 90, 0), bar_colours[bar]) << "bar " << bar;
    EXPECT_EQ(pixel(card, bar * 90 + 89, layout.bars_height - 1), bar_colours[bar]) << "bar " << bar;
  }
  EXPECT_EQ(bar_colours[0], 0xBFBFBFu) << "75% white";
  // Large: a font pixel is at least 5 picture pixels, and both texts sit in
  // the band below the bars, one above the other.
  EXPECT_GE(layout.name.scale, 5);
  EXPECT_GE(layout.time.scale, 7);
  EXPECT_GE(layout.name.y, layout.bars_height);
  EXPECT_GE(layout.time.y, layout.name.y + font::glyph_height * layout.name.scale);
  // With the two checks above, this puts the name and the time in order between the bars and the
  // bottom edge, without overlap.
  EXPECT_LE(layout.time.y + font::glyph_height * layout.time.scale, 576);
  EXPECT_TRUE(shows(card, layout.name, U"Rhein TV \u00C4"));
  EXPECT_TRUE(shows(card, layout.time, U"21:07:45"));
  // The first letter as a reader sees it, font pixel by font pixel from the
  // top of its cell: two rows for a capital's accent, then the R.
  const char* const r_rows[] = {".....", ".....", "####.", "#...#", "#...#", "####.",
                                "#.#..", "#..#.", "#...#", "....."};
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 5; ++column) {
      // Half a scale further on is the middle of the font pixel, away from its edges.
      const int x = layout.name.x + column * layout.name.scale + layout.name.scale / 2;
      const int y = layout.name.y + row * layout.name.scale + layout.name.scale / 2;
      EXPECT_EQ(pixel(card, x, y), r_rows[row][column] == '#' ? 0xFFFFFFu : 0u) << "row " << row << " column " << column;
    }
  }

  // The same every time; another text changes only its own place.
  EXPECT_EQ(test_card(720, 576, u"Rhein TV \u00C4", "21:07:45").rgb, card.rgb);
  const rgb_picture later = test_card(720, 576, u"Rhein TV \u00C4", "21:07:46");
  std::size_t changed = 0;
  for (int y = 0; y < 576; ++y) {
    for (int x = 0; x < 720; ++x) {
      if (pixel(later, x, y) == pixel(card, x, y)) continue;
      ++changed;
      EXPECT_GE(y, layout.time.y);
      // The two times differ in their eighth character, so no change may lie left of the cell with
      // index 7.
      EXPECT_GE(x, layout.time.x + 7 * font::advance * layout.time.scale) << "only the last digit differs";
    }
  }
  // Without this the loop would also pass if both cards were the same.
  EXPECT_GT(changed, 0u);
}

TEST(VideoTestCard, CharactersTheFontLacksAreQuestionMarks) {
  // Four and four are the characters drawn, not the units of the strings: the name has five UTF-16
  // units, two of them one surrogate pair, and the time five bytes, two of them one letter.
  const test_card_layout layout = lay_out_test_card(720, 576, 4, 4);
  // A CJK character, a surrogate pair (one character) and a lone surrogate.
  const rgb_picture card = test_card(720, 576, u"\u4E2D\U0001F600\xD800x", "1\xC3\xA9:\xFF");
  EXPECT_TRUE(shows(card, layout.name, U"???x"));
  // The time is UTF-8: a Latin-1 letter in it is drawn; a broken sequence is not.
  EXPECT_TRUE(shows(card, layout.time, U"1\u00E9:?"));
  // The whole card must match, so characters the font lacks take the same room in the layout as
  // the question marks that stand for them.
  EXPECT_EQ(card.rgb, test_card(720, 576, u"???x", "1\xC3\xA9:?").rgb);
}

TEST(VideoTestCard, OddSizesGiveAPictureOrNone) {
  const rgb_picture none = test_card(0, 576, u"Rhein TV", "12:00:00");
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
  EXPECT_TRUE(none.rgb.empty());
  // The product of two negative sides is positive, so each side has to be looked at by itself.
  EXPECT_TRUE(test_card(-720, -576, u"Rhein TV", "12:00:00").rgb.empty());
  // Too small for the text at any size: it is cut, never drawn outside.
  const rgb_picture tiny = test_card(7, 3, u"A very long channel name", "12:00:00");
  EXPECT_EQ(tiny.rgb.size(), 7u * 3 * 3);
  // Plenty of height but only 16 pixels of width for 24 characters, so here the width alone forces
  // the cut.
  const rgb_picture narrow = test_card(16, 576, u"A very long channel name", "12:00:00");
  EXPECT_EQ(narrow.rgb.size(), 16u * 576 * 3);
}

TEST(VideoTestCard, TheClockTextIsTheTimeOfDayInUtc) {
  // Time is in units of 100 nanoseconds, ten million to a second, as FILETIME counts.
  constexpr std::int64_t second = 10'000'000;
  constexpr std::int64_t day = 86'400 * second;
  // 2026-12-25 01:44:09 UTC as FILETIME.
  constexpr std::int64_t christmas = 134'426'366'490'000'000;
  // This is 13,442,636,649 whole seconds, which leaves 6249 after full days: 1 hour, 44 minutes
  // and 9 seconds.
  EXPECT_EQ(clock_time_text(christmas), "01:44:09");
  // One unit short of the next second: fractions are cut off, not rounded.
  EXPECT_EQ(clock_time_text(christmas + second - 1), "01:44:09");
  // 23 hours on is past midnight, so the hour wraps from 24 to 00.
  EXPECT_EQ(clock_time_text(christmas + 23 * 3600 * second), "00:44:09");
  EXPECT_EQ(clock_time_text(0), "00:00:00");
  EXPECT_EQ(clock_time_text(day - second), "23:59:59");
  // A time before the epoch counts back from midnight. The remainder in C++ would be negative
  // here, so it has to be brought into the range of a day.
  EXPECT_EQ(clock_time_text(-second), "23:59:59");
}

}  // namespace
}  // namespace selvane::sim::video
