// SPDX-License-Identifier: MIT
#include "selvane/model/channel.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"

namespace SelvaneEngine {
namespace {

using ChListFormat::TChannelInfoStruct;
using selvane::testing::all_zero;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::record_from;
using selvane::testing::slice;

// The array reference accepts only literals of four characters plus the ending zero, hence "deu\0"
// for a code of three letters. All four bytes count, so a code may hold zeros in the middle.
CChannelLngStream stream(EStreamTypes type, std::int16_t pid, const char (&language)[5] = "\0\0\0\0") {
  CChannelLngStream s;
  s.m_StreamType = type;
  s.m_Pid = pid;
  s.m_LanguageID.FromPChar(language);
  return s;
}

// Makes a new array on each call. Channels then hold it by shared pointer, which is what the
// Assign test relies on.
std::shared_ptr<CChannel::LngStreamArray> streams(std::initializer_list<CChannelLngStream> list) {
  return std::make_shared<CChannel::LngStreamArray>(list);
}

// Every field a value of its own, flags alternating, so that a dropped,
// swapped or misplaced field shows.
CChannel full_channel() {
  CChannel ch;
  ch.m_ID.m_TID = 0x0102;
  ch.m_ID.m_SID = 0x0304;
  ch.m_ID.m_SatPosition = 192;
  ch.m_ID.m_LNB = 5;
  ch.m_ID.m_NID = 318;
  ch.m_ID.m_PCR = 0x0506;
  ch.m_ID.m_Frequency = 11953000;
  ch.m_ID.m_DevID.m_SubID = 9;
  ch.m_ID.m_DevID.m_Type = ETunerTypes::DVB_S;
  ch.m_ID.m_DevID.m_DllID = 0x1122334455667788;
  ch.m_ID.m_MulticastGroup.m_Value = 0x030201EF;
  ch.m_Caption = u"Das Erste";
  ch.m_ServiceLabel = u"ARD";
  ch.m_ProviderLabel = u"ARD Group";
  ch.m_NetworkName = u"ASTRA 1";
  ch.m_VideoPID = 0x0101;
  ch.m_TeletextPID = 0x0104;
  ch.m_PCR_PID = 0x0111;
  ch.m_PMT_PID = 0x0064;
  ch.m_ECM_PID = 0x0777;
  // Built by hand because stream() does not set the sub type or the page and magazine fields. This
  // entry is the one that fills all the parts of a slot.
  CChannelLngStream ttx;
  ttx.m_StreamType = EStreamTypes::EST_TELETEXT_PAGE;
  ttx.m_SubType = 2;
  ttx.m_LanguageID.FromPChar("nld\0");
  ttx.m_composition_page_id_PageNumber = 0x50;
  ttx.m_ancillary_page_id_MagazineNumber = 4;
  ttx.m_Pid = 0x0105;
  ch.m_LngStreams = streams({stream(EStreamTypes::EST_AUDIO, 0x0106, "deu\0"),
                             stream(EStreamTypes::EST_AC3_AUDIO, 0x0107, "eng\0"), ttx});
  // This and the subtitle index are positions in m_LngStreams: 1 is the AC3 entry and 2 the
  // teletext page.
  ch.m_CurrentAudio = 1;
  ch.m_CurrentSubtitle = 2;
  ch.m_ChannelMask = 0xA5;
  ch.m_SymbolRate = 27500;
  ch.m_Qam = 7;
  ch.m_IsVertPol = true;
  ch.m_bIsDVB_S2 = false;
  ch.m_FEC = EFecValues::FEC_3_4;
  ch.m_Quality = 80;
  // Negative, so that the signed byte shows both ways: written as 0xFD and read back as -3.
  ch.m_Level = -3;
  ch.m_ServiceStatus = 0x41;
  ch.m_ChannelNumber = 12;
  ch.m_IsCanUpdate = true;
  ch.m_Ratio = 0xDEADBEEF;
  ch.m_AdultChannel = false;
  ch.m_bIsAvcVideo = true;
  // Wider than the 16 bits the record has for it, so that the cut to 0x5678 can be seen.
  ch.m_Port = 0x12345678;
  // Has no place in the record. The tests use it to show that neither reading nor Assign touches
  // it.
  ch.m_Tag = 42;
  return ch;
}

std::vector<std::uint8_t> record_bytes(const CChannel& channel) {
  TChannelInfoStruct rec;
  // The cast to void* keeps compilers from warning about memset over a class object.
  std::memset(static_cast<void*>(&rec), 0xEE, sizeof rec);  // every byte must be written
  channel.ToEngineFormat(&rec);
  return bytes_of(rec);
}

TEST(ChannelRecord, WritesEveryFieldAtItsOffset) {
  const auto rec = record_bytes(full_channel());
  // Fatal, because the slices below use fixed offsets and make no sense on a record of another
  // size.
  ASSERT_EQ(rec.size(), 884u);
  EXPECT_EQ(slice(rec, 0, 2), bytes({0x74, 0x03}));  // Length 884
  // The first part of the channel id. The frequency 11953000 is 0x00B66368, stored low byte first
  // like the other numbers.
  EXPECT_EQ(slice(rec, 2, 16), bytes({0x02, 0x01,  // TID
                                      0x04, 0x03,  // SID
                                      0xC0, 0x00,  // SatPosition 192
                                      0x05, 0x00,  // LNB
                                      0x3E, 0x01,  // NID 318
                                      0x06, 0x05,  // PCR
                                      0x68, 0x63, 0xB6, 0x00}));  // Frequency 11953000
  // The caption field spans bytes 18 to 145, which is 64 UTF-16 units. "Das Erste" takes 9 units
  // and its ending zero one more, so the text ends at 18 + 20 = 38.
  EXPECT_EQ(slice(rec, 18, 20), bytes({'D', 0, 'a', 0, 's', 0, ' ', 0, 'E', 0, 'r', 0, 's', 0, 't', 0, 'e', 0, 0, 0}));
  // These bytes held 0xEE before the call, so zeros here prove that the unused tail of a text is
  // cleared as well.
  EXPECT_TRUE(all_zero(rec, 38, 146 - 38));                           // rest of Caption
  EXPECT_EQ(slice(rec, 146, 8), bytes({'A', 0, 'R', 0, 'D', 0, 0, 0}));  // ServiceLabel
  // This label and its two neighbours have 64 bytes each, or 32 units: 146 + 64 = 210, 210 + 64 =
  // 274 and 274 + 64 = 338.
  EXPECT_EQ(slice(rec, 210, 20),
            bytes({'A', 0, 'R', 0, 'D', 0, ' ', 0, 'G', 0, 'r', 0, 'o', 0, 'u', 0, 'p', 0, 0, 0}));  // ProviderLabel
  EXPECT_EQ(slice(rec, 274, 16),
            bytes({'A', 0, 'S', 0, 'T', 0, 'R', 0, 'A', 0, ' ', 0, '1', 0, 0, 0}));  // NetworkName
  EXPECT_TRUE(all_zero(rec, 290, 338 - 290));                                   // rest of NetworkName
  EXPECT_EQ(slice(rec, 338, 11), bytes({0x01, 0x01,  // VideoPID
                                        0x04, 0x01,  // TeletextPID
                                        0x11, 0x01,  // PCR_PID
                                        0x64, 0x00,  // PMT_PID
                                        0x77, 0x07,  // ECM_PID
                                        0x41}));     // ServiceStatus
  // A slot has 12 bytes: type, sub type, four language bytes, page, magazine and PID. Slot n
  // starts at 349 + 12 * n, so slot 2 is at 373.
  EXPECT_EQ(slice(rec, 349, 12), bytes({1, 0, 'd', 'e', 'u', 0, 0, 0, 0, 0, 0x06, 0x01}));     // slot 0
  EXPECT_EQ(slice(rec, 361, 12), bytes({4, 0, 'e', 'n', 'g', 0, 0, 0, 0, 0, 0x07, 0x01}));     // slot 1
  EXPECT_EQ(slice(rec, 373, 12), bytes({3, 2, 'n', 'l', 'd', 0, 0x50, 0, 4, 0, 0x05, 0x01}));  // slot 2
  // There are 40 slots whatever the channel holds, and 349 + 40 * 12 = 829 is where the counts
  // begin.
  EXPECT_TRUE(all_zero(rec, 385, 829 - 385));  // slots 3 to 39
  EXPECT_EQ(slice(rec, 829, 4), bytes({3, 1, 2, 0xA5}));     // count, audio, subtitle, mask
  EXPECT_EQ(slice(rec, 833, 4), bytes({0x6C, 0x6B, 0, 0}));  // SymbolRate 27500
  EXPECT_EQ(slice(rec, 837, 4), bytes({7, 0, 0, 0}));        // Qam
  EXPECT_EQ(slice(rec, 841, 4), bytes({1, 0, 0, 0}));        // IsVertPol
  EXPECT_EQ(slice(rec, 845, 2), bytes({80, 0xFD}));          // Quality, Level
  EXPECT_EQ(slice(rec, 847, 4), bytes({12, 0, 0, 0}));       // ChannelNumber
  EXPECT_EQ(slice(rec, 851, 4), bytes({1, 0, 0, 0}));        // IsCanUpdate
  EXPECT_EQ(slice(rec, 855, 4), bytes({0xEF, 0xBE, 0xAD, 0xDE}));  // Ratio
  EXPECT_EQ(slice(rec, 859, 4), bytes({0, 1, 0, 0}));  // AdultChannel, bIsAvcVideo, reserved
  // The device part of the id sits far from the rest: sub id, type and the 8-byte DLL id. The
  // multicast group follows apart from it, at 878.
  EXPECT_EQ(slice(rec, 863, 13), bytes({9, 0, 0, 0, 2, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(slice(rec, 876, 2), bytes({0, 3}));                // bIsDVB_S2, FEC
  EXPECT_EQ(slice(rec, 878, 4), bytes({0xEF, 1, 2, 3}));       // MulticastGroup
  EXPECT_EQ(slice(rec, 882, 2), bytes({0x78, 0x56}));          // Port, low 16 bits
}

TEST(ChannelRecord, RoundTripKeepsTheFieldsWithItsStatedExceptions) {
  CChannel original = full_channel();
  // Longer than the field. The last of the 64 units is kept for the ending zero, so 63 characters
  // come back.
  original.m_Caption = std::u16string(70, u'c');
  original.m_NetworkName = std::nullopt;
  const TChannelInfoStruct rec = record_from<TChannelInfoStruct>(record_bytes(original));
  CChannel back;
  // Set before reading, so that a reader that reset the tag would show.
  back.m_Tag = 7;
  back.FromEngineFormat(&rec);

  EXPECT_EQ(back.m_ID, original.m_ID);
  EXPECT_EQ(back.m_Caption, std::u16string(63, u'c'));
  EXPECT_EQ(back.m_ServiceLabel, u"ARD");
  EXPECT_EQ(back.m_ProviderLabel, u"ARD Group");
  EXPECT_EQ(back.m_NetworkName, u"");  // an absent text comes back empty
  EXPECT_EQ(back.m_VideoPID, original.m_VideoPID);
  EXPECT_EQ(back.m_TeletextPID, original.m_TeletextPID);
  EXPECT_EQ(back.m_PCR_PID, original.m_PCR_PID);
  EXPECT_EQ(back.m_PMT_PID, original.m_PMT_PID);
  EXPECT_EQ(back.m_ECM_PID, original.m_ECM_PID);
  // Fatal, since the next line dereferences the pointer.
  ASSERT_TRUE(back.m_LngStreams);
  // Compares the entries and not the pointers, because the reader builds an array of its own.
  EXPECT_EQ(*back.m_LngStreams, *original.m_LngStreams);
  EXPECT_EQ(back.m_CurrentAudio, 1);
  EXPECT_EQ(back.m_CurrentSubtitle, 2);
  EXPECT_EQ(back.m_ChannelMask, 0xA5);
  EXPECT_EQ(back.m_SymbolRate, 27500);
  EXPECT_EQ(back.m_Qam, 7u);
  EXPECT_TRUE(back.m_IsVertPol);
  EXPECT_FALSE(back.m_bIsDVB_S2);
  EXPECT_EQ(back.m_FEC, EFecValues::FEC_3_4);
  EXPECT_EQ(back.m_Quality, 80);
  EXPECT_EQ(back.m_Level, -3);
  EXPECT_EQ(back.m_ServiceStatus, 0x41);
  EXPECT_EQ(back.m_ChannelNumber, 12);
  EXPECT_TRUE(back.m_IsCanUpdate);
  EXPECT_EQ(back.m_Ratio, 0xDEADBEEFu);
  EXPECT_FALSE(back.m_AdultChannel);
  EXPECT_TRUE(back.m_bIsAvcVideo);
  EXPECT_EQ(back.m_Port, 0x5678);  // low 16 bits, zero-extended
  EXPECT_EQ(back.m_Tag, 7);         // the reader's own

  // The constructor starts from a new channel, whose tag is 0, while FromEngineFormat above kept
  // the 7 that was there.
  EXPECT_EQ(CChannel(&rec).m_Tag, 0);
}

// The channel's flags, with where the record keeps each (IsVertPol and
// IsCanUpdate in four bytes, the others in one).
struct ChannelFlag {
  const char* name;
  // A pointer to member, so that one loop can set and check any of the flags through
  // channel.*member.
  bool CChannel::*member;
  // For a flag of four bytes this is the lowest one, which holds the 1 when the flag is set.
  std::size_t offset;
};
constexpr ChannelFlag channel_flags[] = {
    {"IsVertPol", &CChannel::m_IsVertPol, 841},       {"bIsDVB_S2", &CChannel::m_bIsDVB_S2, 876},
    {"IsCanUpdate", &CChannel::m_IsCanUpdate, 851},   {"AdultChannel", &CChannel::m_AdultChannel, 859},
    {"bIsAvcVideo", &CChannel::m_bIsAvcVideo, 860},
};

// Each flag set alone, so that two flags that trade places show: written,
// read back and assigned.
TEST(ChannelRecord, EachFlagHasAPlaceOfItsOwn) {
  for (const ChannelFlag& set : channel_flags) {
    CChannel channel = full_channel();
    // Clears all the flags first, since full_channel() turns some of them on.
    for (const ChannelFlag& flag : channel_flags) channel.*flag.member = false;
    channel.*set.member = true;
    const auto rec = record_bytes(channel);
    const auto read = record_from<TChannelInfoStruct>(rec);
    const CChannel back(&read);
    CChannel assigned;
    // The third path a flag can take: Assign copies field by field without going through the
    // record.
    assigned.Assign(channel, true);
    for (const ChannelFlag& flag : channel_flags) {
      // The two loops walk the same array, so equal addresses mean the same flag. A set flag must
      // be written as exactly 1, although the reader takes more than that as true.
      EXPECT_EQ(rec[flag.offset], &flag == &set ? 1 : 0) << set.name << " set, " << flag.name << " written";
      EXPECT_EQ(back.*flag.member, &flag == &set) << set.name << " set, " << flag.name << " read";
      EXPECT_EQ(assigned.*flag.member, &flag == &set) << set.name << " set, " << flag.name << " assigned";
    }
  }
}

TEST(ChannelRecord, ReadsFlagsAsTrueWhenNotZeroAndSignExtends) {
  auto rec_bytes = record_bytes(CChannel());
  rec_bytes[841] = 0;
  // With the low byte at 0, a reader that looked at one byte of the four would take this for
  // false.
  rec_bytes[844] = 0x80;  // IsVertPol, high byte only
  rec_bytes[851] = 2;     // IsCanUpdate
  rec_bytes[859] = 0xFF;  // AdultChannel
  rec_bytes[876] = 9;     // bIsDVB_S2
  rec_bytes[877] = 0xFE;  // FEC -2
  // Read as a signed byte, so 0xFE is -2. The port after it is unsigned, so 0xFFFF must give 65535
  // and not -1.
  rec_bytes[882] = 0xFF;
  rec_bytes[883] = 0xFF;  // Port 65535
  const auto rec = record_from<TChannelInfoStruct>(rec_bytes);
  const CChannel ch(&rec);
  EXPECT_TRUE(ch.m_IsVertPol);
  EXPECT_TRUE(ch.m_IsCanUpdate);
  EXPECT_TRUE(ch.m_AdultChannel);
  EXPECT_TRUE(ch.m_bIsDVB_S2);
  EXPECT_EQ(static_cast<std::int32_t>(ch.m_FEC), -2);
  EXPECT_EQ(ch.m_Port, 65535);
}

TEST(ChannelRecord, StreamSlotsForNoneOneFortyAndMoreStreams) {
  const struct {
    // Covers none, one, exactly the 40 slots, one too many and far too many. Streams past the
    // fortieth are left out without an error.
    std::size_t streams;
    std::uint8_t count_byte;
  } cases[] = {{0, 0}, {1, 1}, {40, 40}, {41, 40}, {200, 40}};
  for (const auto& c : cases) {
    CChannel ch;
    // The parentheses matter: this makes the given number of copies of one stream, while braces
    // could be taken for a list of entries.
    ch.m_LngStreams = std::make_shared<CChannel::LngStreamArray>(
        c.streams, stream(EStreamTypes::EST_AUDIO, 0x55));
    const auto rec = record_bytes(ch);
    // The stated length never changes, because unused slots are still part of the record.
    EXPECT_EQ(slice(rec, 0, 2), bytes({0x74, 0x03})) << c.streams;
    EXPECT_EQ(rec[829], c.count_byte) << c.streams;
    for (std::size_t slot = 0; slot < 40; ++slot) {
      const bool used = slot < c.count_byte;
      // Byte 10 of a slot is the low byte of the PID, which is 0x55 in every stream made here.
      EXPECT_EQ(rec[349 + 12 * slot + 10], used ? 0x55 : 0) << c.streams << " slot " << slot;
      if (!used) {
        EXPECT_TRUE(all_zero(rec, 349 + 12 * slot, 12)) << c.streams << " slot " << slot;
      }
    }
    EXPECT_TRUE(all_zero(rec, 861, 2)) << c.streams;
    // An empty array comes back as none.
    const auto read = record_from<TChannelInfoStruct>(rec);
    const CChannel back(&read);
    EXPECT_EQ(back.m_LngStreams ? back.m_LngStreams->size() : 0u, c.count_byte);
    // A channel without streams comes back with a null pointer and not with an empty array, so
    // callers must test the pointer before using it.
    EXPECT_EQ(static_cast<bool>(back.m_LngStreams), c.count_byte != 0);
  }
}

TEST(ChannelRecord, CountBytesOutsideTheSlotsNeverReadPastTheRecord) {
  const struct {
    // The byte acts as a signed number. From 41 to 127 it is cut to the 40 slots there are, while
    // 128 and 255 count as negative and give no streams.
    std::uint8_t count_byte;
    std::size_t streams;  // 0: none
  } cases[] = {{0, 0}, {41, 40}, {127, 40}, {128, 0}, {255, 0}};
  for (const auto& c : cases) {
    auto rec_bytes = record_bytes(CChannel());
    // The writer cannot produce such counts, so the byte is changed in a finished record.
    rec_bytes[829] = c.count_byte;
    const auto rec = record_from<TChannelInfoStruct>(rec_bytes);
    const CChannel ch(&rec);
    EXPECT_EQ(ch.m_LngStreams ? ch.m_LngStreams->size() : 0u, c.streams) << int(c.count_byte);
    EXPECT_EQ(static_cast<bool>(ch.m_LngStreams), c.streams != 0);
  }
}

TEST(ChannelRecord, CaptionsOf63And64Characters) {
  const struct {
    std::size_t length;
    // 63 characters just fit beside the ending zero. From 64 on the text is cut, and the zero is
    // still there.
    std::size_t back;
  } cases[] = {{63, 63}, {64, 63}, {500, 63}};
  for (const auto& c : cases) {
    CChannel ch;
    ch.m_Caption = std::u16string(c.length, u'x');
    ch.m_ProviderLabel = std::u16string(c.length, u'p');
    const auto rec = record_from<TChannelInfoStruct>(record_bytes(ch));
    const CChannel back(&rec);
    EXPECT_EQ(back.m_Caption, std::u16string(c.back, u'x'));
    // The provider field has 32 units, so 31 characters survive in all three cases.
    EXPECT_EQ(back.m_ProviderLabel, std::u16string(31, u'p'));
  }
}

TEST(ChannelRecord, CaEntryWithAZeroLowByteIsWrittenAsNoCode) {
  CChannel ch;
  // For this type the language bytes hold a number, low byte first: 00, 05, 01 give 0x010500.
  CChannelLngStream ca = stream(EStreamTypes::EST_CA_SYSTEM, 0x1FFF, "\0\x05\x01\0");
  EXPECT_EQ(ca.GetProviderID(), 0x010500u);
  ch.m_LngStreams = streams({ca});
  const auto rec = record_bytes(ch);
  // The language bytes start 2 into slot 0. They are written as text, which ends at its first
  // zero, so a leading 00 loses the 05 and 01 after it.
  EXPECT_TRUE(all_zero(rec, 349 + 2, 4));
  const auto read = record_from<TChannelInfoStruct>(rec);
  EXPECT_EQ(CChannel(&read).m_LngStreams->at(0).GetProviderID(), 0u);
}

TEST(Channel, NewChannelDefaults) {
  const CChannel ch;
  EXPECT_FALSE(ch.m_Caption);
  EXPECT_FALSE(ch.m_LngStreams);
  EXPECT_EQ(ch.m_Quality, 100);
  EXPECT_EQ(ch.m_Level, 100);
  EXPECT_EQ(ch.m_ID, CChannelID());
  // Building a channel from an id alone takes over the whole id.
  EXPECT_EQ(CChannel(full_channel().m_ID).m_ID, full_channel().m_ID);
}

TEST(Channel, AssignSharesTheStreamsAndSkipsTheTag) {
  const CChannel source = full_channel();
  for (const bool with_caption : {true, false}) {
    CChannel target;
    target.m_Caption = u"mine";
    target.m_Tag = 5;
    target.Assign(source, with_caption);
    EXPECT_EQ(target.m_Caption, with_caption ? source.m_Caption : selvane::Text(u"mine"));
    // The same array and not a copy: a change made to the streams through one channel is seen in
    // the other.
    EXPECT_EQ(target.m_LngStreams.get(), source.m_LngStreams.get());
    EXPECT_EQ(target.m_Tag, 5);
    // Compared directly because the record below keeps just the low 16 bits of the port.
    EXPECT_EQ(target.m_Port, source.m_Port);
    EXPECT_EQ(target.m_ID, source.m_ID);
    // Every other field, as the record carries it.
    target.m_Caption = source.m_Caption;
    // Made equal by hand in the line before, the captions cannot cause a difference here, so both
    // rounds can compare the complete records.
    EXPECT_EQ(record_bytes(target), record_bytes(source)) << with_caption;
  }
}

TEST(Channel, ChannelTypeAndImageIndex) {
  const auto audio = stream(EStreamTypes::EST_AUDIO, 257);
  const auto subtitle = stream(EStreamTypes::EST_SUBTITLE, 300);
  const struct {
    const char* name;
    std::shared_ptr<CChannel::LngStreamArray> streams;
    // A PID above 16 means video, so 17 gives Tv and 16 does not. Without a stream array the
    // channel is Other even with a video PID of 512.
    std::uint16_t video;
    // Matters only without video. The channel is Radio if this index points at an audio stream,
    // and an index past the end or below 0 gives Other.
    std::int8_t current_audio;
    EChannelType type;
  } cases[] = {
      {"no array, video", nullptr, 512, 0, EChannelType::Other},
      {"empty array, video 17", streams({}), 17, 0, EChannelType::Tv},
      {"video 16, audio", streams({audio}), 16, 0, EChannelType::Radio},
      {"video 16, subtitle", streams({audio, subtitle}), 16, 1, EChannelType::Other},
      {"current past the end", streams({audio}), 0, 1, EChannelType::Other},
      {"negative current", streams({audio}), 0, -1, EChannelType::Other},
  };
  for (const auto& c : cases) {
    CChannel ch;
    ch.m_LngStreams = c.streams;
    ch.m_VideoPID = c.video;
    ch.m_CurrentAudio = c.current_audio;
    EXPECT_EQ(ch.GetChannelType(), c.type) << c.name;
  }

  CChannel radio;
  radio.m_LngStreams = streams({audio});
  // The image joins the channel type with the scrambled bit, so both are changed below and the
  // image must follow.
  radio.SetScrambled(true);
  EXPECT_EQ(radio.GetImageIndex(), EImageIndex::RadioScrambled);
  radio.m_VideoPID = 100;
  radio.SetScrambled(false);
  EXPECT_EQ(radio.GetImageIndex(), EImageIndex::VideoFree);
  // A new channel has no stream array and is therefore of type Other.
  EXPECT_EQ(CChannel().GetImageIndex(), EImageIndex::OtherFree);
}

TEST(Channel, ScrambledIsBitZeroAlone) {
  CChannel ch;
  // All the upper bits are set, so a setter that overwrote the whole byte would lose them. The
  // cast is needed because the field is a signed byte and 0xF0 is 240.
  ch.m_ServiceStatus = static_cast<std::int8_t>(0xF0);
  ch.SetScrambled(true);
  EXPECT_EQ(static_cast<std::uint8_t>(ch.m_ServiceStatus), 0xF1);
  EXPECT_TRUE(ch.IsScrambled());
  ch.SetScrambled(false);
  EXPECT_EQ(static_cast<std::uint8_t>(ch.m_ServiceStatus), 0xF0);
  EXPECT_FALSE(ch.IsScrambled());
}

// The current index wins if it points at an audio stream. Otherwise, as when it is out of range or
// points at a subtitle, the first audio stream is used. With none at all the PID is -1.
TEST(Channel, AudioPidAndAc3) {
  const auto three = streams({stream(EStreamTypes::EST_SUBTITLE, 256), stream(EStreamTypes::EST_AUDIO, 257),
                              stream(EStreamTypes::EST_AC3_AUDIO, 258)});
  const struct {
    std::shared_ptr<CChannel::LngStreamArray> streams;
    std::int8_t current;
    // Wider than the stored PID. A stream PID of -2 comes back as -2, so a negative result does
    // not by itself mean that there is no audio.
    std::int32_t pid;
    bool ac3;
  } cases[] = {
      {three, 2, 258, true}, {three, 1, 257, false}, {three, 0, 257, false}, {three, -1, 257, false},
      {three, 7, 257, false}, {streams({stream(EStreamTypes::EST_SUBTITLE, 256)}), 0, -1, false},
      {nullptr, 0, -1, false},
      // PIDs are signed 16-bit values, widened with their sign.
      {streams({stream(EStreamTypes::EST_AUDIO, -2)}), 0, -2, false},
  };
  for (const auto& c : cases) {
    CChannel ch;
    ch.m_LngStreams = c.streams;
    ch.m_CurrentAudio = c.current;
    EXPECT_EQ(ch.GetAudioPid(), c.pid) << int(c.current);
    EXPECT_EQ(ch.IsAc3(), c.ac3) << int(c.current);
  }
}

TEST(Channel, EmptyNamesAndDishNetwork) {
  const struct {
    // Absent and empty texts count as empty, and so does one that starts with "noname" and a
    // space. The space is required and the case matters, so "noname" and "Noname 12" are real
    // names.
    selvane::Text name;
    bool empty;
  } cases[] = {
      {u"", true}, {std::nullopt, true}, {u"noname 12", true}, {u"noname ", true},
      {u"noname", false}, {u"Noname 12", false}, {u"ZDF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CChannel::IsEmptyName(c.name), c.empty);

  // This form takes a position, so it can be asked without a channel. The member form below uses
  // the position in the channel's own id.
  for (const std::int32_t position : {2120, 2985, 2390, 2410, 2500, 2751, 2830})
    EXPECT_TRUE(CChannel::IsDishNetwork2(position)) << position;
  EXPECT_FALSE(CChannel::IsDishNetwork2(192));
  CChannel ch;
  ch.m_ID.m_SatPosition = 2500;
  EXPECT_TRUE(ch.IsDishNetwork2());
}

// The last two digits are stored as hexadecimal digits and the hundreds as the magazine, so 123
// becomes 0x23 and 1. Magazine 8 is stored as 0, which makes 888 into 0x88 and 0.
TEST(LngStream, TeletextPageNumbers) {
  const struct {
    std::int32_t number;
    std::int16_t page_field;
    std::int16_t magazine_field;
  } cases[] = {{888, 0x88, 0}, {100, 0x00, 1}, {801, 0x01, 0}, {123, 0x23, 1}, {899, 0x99, 0}, {777, 0x77, 7}};
  for (const auto& c : cases) {
    CChannelLngStream s;
    s.SetByNumber(c.number);
    EXPECT_EQ(s.m_composition_page_id_PageNumber, c.page_field) << c.number;
    EXPECT_EQ(s.m_ancillary_page_id_MagazineNumber, c.magazine_field) << c.number;
    EXPECT_EQ(s.GetChannelNumber(), c.number);
  }
  CChannelLngStream magazine_zero;
  magazine_zero.m_composition_page_id_PageNumber = 0x88;
  // Reading turns magazine 0 back into 8, so a stream whose magazine was never set counts as one
  // of the 800 pages.
  EXPECT_EQ(magazine_zero.GetChannelNumber(), 888);
}

TEST(LngStream, KindsAndCaFields) {
  CChannelLngStream s;
  const struct {
    EStreamTypes type;
    // Decides only for teletext pages: 2 and 5 are subtitles and 1 is not.
    std::int8_t sub_type;
    bool audio, subtitle;
  } cases[] = {
      {EStreamTypes::EST_AUDIO, 0, true, false},         {EStreamTypes::EST_AC3_AUDIO, 0, true, false},
      {EStreamTypes::EST_SUBTITLE, 0, false, true},      {EStreamTypes::EST_TELETEXT_PAGE, 2, false, true},
      {EStreamTypes::EST_TELETEXT_PAGE, 5, false, true}, {EStreamTypes::EST_TELETEXT_PAGE, 1, false, false},
      {EStreamTypes::EST_CA_SYSTEM, 2, false, false},
  };
  for (const auto& c : cases) {
    // The same stream serves all the cases, so both fields are set each time and nothing is left
    // over from the case before.
    s.m_StreamType = c.type;
    s.m_SubType = c.sub_type;
    EXPECT_EQ(s.IsAudioStream(), c.audio);
    EXPECT_EQ(s.IsSubtitleStream(), c.subtitle);
  }
  // The CA values share the fields of the teletext page and the PID. Three different negative
  // numbers show which field each getter reads, and that it widens without the sign: -1 gives
  // 0xFFFF.
  s.m_ancillary_page_id_MagazineNumber = -1;
  s.m_composition_page_id_PageNumber = -2;
  s.m_Pid = -3;
  EXPECT_EQ(s.GetCaType(), 0xFFFF);
  EXPECT_EQ(s.GetEMM(), 0xFFFE);
  EXPECT_EQ(s.GetECM(), 0xFFFD);
}

}  // namespace
}  // namespace SelvaneEngine
