// SPDX-License-Identifier: MIT
#include "selvane/devices/device.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "selvane/engine/engine.hpp"
#include "selvane/model/language_id.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using ChListFormat::TDeviceID;
using selvane::testing::bytes;
using selvane::testing::bytes_of;
using selvane::testing::FakeEngine;
using selvane::testing::record_from;
using selvane::testing::slice;

// Writes `text` as UTF-16LE code units at `offset`.
void put_utf16(std::vector<std::uint8_t>& rec, std::size_t offset, std::u16string_view text) {
  // The record must already be long enough. No terminator is written; the text ends at the zeros
  // that were there before, or at the end of its field.
  for (std::size_t i = 0; i < text.size(); ++i) {
    rec[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    rec[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
}

// A device record as an engine would fill it.
std::vector<std::uint8_t> engine_record() {
  // The fields end at 828 and 26 reserved bytes follow. Nothing is aligned: the id starts at the
  // odd offset 815.
  std::vector<std::uint8_t> rec(854, 0);
  put_utf16(rec, 0, u"Tuner \u03A9");                            // Name
  put_utf16(rec, 400, u"bda.dll");                               // FileName
  // 300 is 0x012C, stored low byte first.
  rec[800] = 0x2C, rec[801] = 0x01;                               // Version 300
  rec[804] = 0xFF, rec[805] = 0xFF, rec[806] = 0xFF, rec[807] = 0xFF;  // ApiVersion -1
  rec[808] = 2;                                                   // bEnabled, non-zero
  rec[809] = 0;                                                   // bHaveOSD2
  rec[810] = 0x01, rec[811] = 0x02, rec[812] = 0x03, rec[813] = 0x84;  // Caps 0x84030201
  rec[814] = 1;                                                   // bCanStart
  rec[815] = 0x07;                                                // ID.SubID 7
  rec[819] = 0xFE;                                                // ID.Type -2
  // The bytes 0x11 to 0x88 in rising order read back as 0x8877665544332211.
  for (std::size_t i = 0; i < 8; ++i) rec[820 + i] = static_cast<std::uint8_t>(0x11 * (i + 1));  // ID.DllID
  // Filled with something other than zero, so that a field read from too far along gives a wrong
  // value.
  for (std::size_t i = 828; i < 854; ++i) rec[i] = 0xEE;          // reserved
  return rec;
}

// Builds an entry without a record. The DLL id is the parameter because it decides how the device
// is named to the engine: 0 means the current device, anything else is sent as a packed id.
CDeviceInfo device_with_dll(std::uint64_t dll_id) {
  CDeviceInfo entry(nullptr);
  entry.m_Name = u"Named";
  // Four different bytes, so the byte order is visible in the packed id.
  entry.m_ID.m_SubID = 0x01020304;
  entry.m_ID.m_Type = ETunerTypes::DVB_C;
  entry.m_ID.m_DllID = dll_id;
  return entry;
}

TEST(DeviceRecord, ReadsEveryField) {
  const auto rec = record_from<TDeviceInfo>(engine_record());
  const CDeviceInfo entry(&rec);
  EXPECT_EQ(entry.m_Name, u"Tuner \u03A9");
  EXPECT_EQ(entry.m_FileName, u"bda.dll");
  EXPECT_EQ(entry.m_Version, 300);
  EXPECT_EQ(entry.m_ApiVersion, -1);
  EXPECT_TRUE(entry.m_bEnabled);
  EXPECT_FALSE(entry.m_bHaveOSD2);
  EXPECT_EQ(entry.m_Caps, 0x84030201u);
  EXPECT_TRUE(entry.m_bCanStart);
  EXPECT_EQ(entry.m_ID.m_SubID, 7u);
  // The type is one signed byte in the record, so 0xFE widens to -2 and not to 254.
  EXPECT_EQ(entry.m_ID.m_Type, static_cast<ETunerTypes>(-2));
  EXPECT_EQ(entry.m_ID.m_DllID, 0x8877665544332211u);
}

TEST(DeviceRecord, ANameWithoutTerminatorStopsAtItsField) {
  auto raw = engine_record();
  // 200 units are 400 bytes, which reach right up to FileName at offset 400 with no zero between.
  // A read that looked only for the terminator would run on into "bda.dll".
  put_utf16(raw, 0, std::u16string(200, u'n'));  // Name fills its 200 units
  const auto rec = record_from<TDeviceInfo>(raw);
  const CDeviceInfo entry(&rec);
  EXPECT_EQ(entry.m_Name, std::u16string(200, u'n'));
  EXPECT_EQ(entry.m_FileName, u"bda.dll");
}

TEST(DeviceRecord, WritesEveryFieldAndLeavesTheReservedBytes) {
  CDeviceInfo entry(nullptr);
  entry.m_Name = u"DVB-S2";
  entry.m_FileName = std::nullopt;
  entry.m_Version = 300;
  entry.m_ApiVersion = -1;
  entry.m_bEnabled = false;
  entry.m_bHaveOSD2 = true;
  entry.m_Caps = 0x84030201;
  entry.m_bCanStart = false;
  entry.m_ID.m_SubID = 7;
  // Too wide for the record's single byte; only 0xFE of 0x1FE is written.
  entry.m_ID.m_Type = static_cast<ETunerTypes>(0x1FE);
  entry.m_ID.m_DllID = 0x8877665544332211;

  // Filled with 0xEE beforehand, so zeros that were written can be told from bytes that were left
  // alone.
  auto raw = std::vector<std::uint8_t>(854, 0xEE);
  auto rec = record_from<TDeviceInfo>(raw);
  entry.ToEngineFormat(&rec);
  const auto out = bytes_of(rec);
  EXPECT_EQ(slice(out, 0, 14), bytes({'D', 0, 'V', 0, 'B', 0, '-', 0, 'S', 0, '2', 0, 0, 0}));  // Name
  EXPECT_TRUE(selvane::testing::all_zero(out, 14, 400 - 14));   // rest of Name
  EXPECT_TRUE(selvane::testing::all_zero(out, 400, 400));       // FileName: no text is empty
  EXPECT_EQ(slice(out, 800, 4), bytes({0x2C, 0x01, 0, 0}));     // Version 300
  EXPECT_EQ(slice(out, 804, 4), bytes({0xFF, 0xFF, 0xFF, 0xFF}));  // ApiVersion -1
  EXPECT_EQ(out[808], 0);                                       // bEnabled
  EXPECT_EQ(out[809], 1);                                       // bHaveOSD2
  EXPECT_EQ(slice(out, 810, 4), bytes({0x01, 0x02, 0x03, 0x84}));  // Caps
  EXPECT_EQ(out[814], 0);                                       // bCanStart
  EXPECT_EQ(slice(out, 815, 13), bytes({0x07, 0, 0, 0,          // ID.SubID 7
                                        0xFE,                   // ID.Type, low 8 bits
                                        0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));  // ID.DllID
  EXPECT_EQ(slice(out, 828, 26), std::vector<std::uint8_t>(26, 0xEE));  // reserved, untouched
}

// The three flags of the record, with the byte of each.
struct DeviceFlag {
  const char* name;
  // A pointer to member lets the same loops set and read each flag by its table row.
  bool CDeviceInfo::*member;
  std::size_t offset;
};
constexpr DeviceFlag device_flags[] = {
    {"bEnabled", &CDeviceInfo::m_bEnabled, 808},
    {"bHaveOSD2", &CDeviceInfo::m_bHaveOSD2, 809},
    {"bCanStart", &CDeviceInfo::m_bCanStart, 814},
};

// Each flag set alone, so that two flags that trade places show both ways.
TEST(DeviceRecord, EachFlagHasAByteOfItsOwn) {
  for (const DeviceFlag& set : device_flags) {
    CDeviceInfo entry(nullptr);
    // Cleared explicitly, whatever the constructor left in them.
    for (const DeviceFlag& flag : device_flags) entry.*flag.member = false;
    entry.*set.member = true;
    TDeviceInfo written{};
    entry.ToEngineFormat(&written);
    const auto out = bytes_of(written);
    // The row's address tells which flag was set: that byte must be 1 and the two others 0.
    for (const DeviceFlag& flag : device_flags)
      EXPECT_EQ(out[flag.offset], &flag == &set ? 1 : 0) << set.name << " set, " << flag.name << " written";

    auto raw = engine_record();
    // engine_record sets two of these bytes, so all are cleared before the one under test is set.
    for (const DeviceFlag& flag : device_flags) raw[flag.offset] = 0;
    raw[set.offset] = 1;
    const auto rec = record_from<TDeviceInfo>(raw);
    const CDeviceInfo read(&rec);
    for (const DeviceFlag& flag : device_flags)
      EXPECT_EQ(read.*flag.member, &flag == &set) << set.name << " set, " << flag.name << " read";
  }
}

TEST(DeviceRecord, LongNamesAreCutTo199Characters) {
  CDeviceInfo entry(nullptr);
  entry.m_Name = std::u16string(250, u'a');
  // The field has 200 units and one is kept for the terminator, so 199 is the longest text that
  // survives whole, while the 250 above are cut.
  entry.m_FileName = std::u16string(199, u'f');
  TDeviceInfo rec{};
  entry.ToEngineFormat(&rec);
  const auto out = bytes_of(rec);
  // Byte 396 is unit 198, the 199th character, and byte 398 starts the terminator. FileName begins
  // 400 bytes later, so the same place there is 796.
  EXPECT_EQ(slice(out, 396, 4), bytes({'a', 0, 0, 0}));  // Name: 199th character, terminator
  EXPECT_EQ(slice(out, 796, 4), bytes({'f', 0, 0, 0}));  // FileName: all 199 fit
  EXPECT_EQ(out[800], 0);                               // Version untouched by the names

  const CDeviceInfo back(&rec);
  EXPECT_EQ(back.m_Name, std::u16string(199, u'a'));
  EXPECT_EQ(back.m_FileName, std::u16string(199, u'f'));
}

TEST(DeviceRecord, RoundTripKeepsTheFields) {
  CDeviceInfo entry = device_with_dll(42);
  entry.m_FileName = std::nullopt;
  entry.m_Version = 5;
  entry.m_ApiVersion = 6;
  entry.m_bEnabled = false;
  entry.m_bHaveOSD2 = true;
  entry.m_Caps = 0xFFFFFFFF;
  entry.m_bCanStart = false;
  // Its low byte is 2, the value of DVB_S, and this is what comes back after the round trip.
  entry.m_ID.m_Type = static_cast<ETunerTypes>(0x102);
  TDeviceInfo rec{};
  entry.ToEngineFormat(&rec);
  const CDeviceInfo back(&rec);
  EXPECT_EQ(back.m_Name, entry.m_Name);
  EXPECT_EQ(back.m_FileName, u"");  // no text comes back as the empty text
  EXPECT_EQ(back.m_Version, 5);
  EXPECT_EQ(back.m_ApiVersion, 6);
  EXPECT_EQ(back.m_bEnabled, false);
  EXPECT_EQ(back.m_bHaveOSD2, true);
  EXPECT_EQ(back.m_Caps, 0xFFFFFFFFu);
  EXPECT_EQ(back.m_bCanStart, false);
  EXPECT_EQ(back.m_ID.m_SubID, 0x01020304u);
  EXPECT_EQ(back.m_ID.m_Type, ETunerTypes::DVB_S);  // only the low 8 bits travel
  EXPECT_EQ(back.m_ID.m_DllID, 42u);
}

TEST(DeviceCatalogue, CurrentDeviceEntry) {
  FakeEngine fake;
  const auto current = Device::GetCurrentDevice();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->m_Name, u"Current");
  EXPECT_EQ(current->m_FileName, u"");
  EXPECT_EQ(current->m_Version, 0);
  EXPECT_EQ(current->m_ApiVersion, 0);
  EXPECT_TRUE(current->m_bEnabled);
  EXPECT_FALSE(current->m_bHaveOSD2);
  EXPECT_EQ(current->m_Caps, 0u);
  EXPECT_TRUE(current->m_bCanStart);
  EXPECT_EQ(current->m_ID, CDeviceID());
  // The entry is made up locally, without asking the engine.
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_NE(Device::GetCurrentDevice(), current);  // a new entry each time
}

// Every per-device query, as a call and the engine function it reaches.
struct DeviceQuery {
  const char* function;
  // Answers are widened to int so that the yes-or-no queries and the signed tuner type fit one
  // signature.
  std::function<int(const CDeviceInfo&)> ask;
};

std::vector<DeviceQuery> device_queries() {
  return {
      {"Device_ShowDialog", [](const CDeviceInfo& d) { return int(d.ShowDialog()); }},
      {"Device_GetTunerType", [](const CDeviceInfo& d) { return int(d.GetTunerType()); }},
      {"Device_IsStarted", [](const CDeviceInfo& d) { return int(d.IsStarted()); }},
      {"Device_IsStreamSource", [](const CDeviceInfo& d) { return int(d.IsStreamSource()); }},
      {"Device_IsNoTuner", [](const CDeviceInfo& d) { return int(d.IsNoTuner()); }},
      {"Device_IsHaveFilters", [](const CDeviceInfo& d) { return int(d.IsHaveFilters()); }},
      {"Device_IsHaveGetChannels", [](const CDeviceInfo& d) { return int(d.IsHaveGetChannels()); }},
  };
}

void answer_every_query(FakeEngine& fake, int answer) {
  // The tuner type is answered as a signed byte, the other queries as an unsigned one. The lambdas
  // copy the answer because they are called after this function has returned.
  const auto b = static_cast<std::uint8_t>(answer);
  fake.Device_ShowDialog = [=](TDeviceID*) { return b; };
  fake.Device_GetTunerType = [=](TDeviceID*) { return static_cast<std::int8_t>(answer); };
  fake.Device_IsStarted = [=](TDeviceID*) { return b; };
  fake.Device_IsStreamSource = [=](TDeviceID*) { return b; };
  fake.Device_IsNoTuner = [=](TDeviceID*) { return b; };
  fake.Device_IsHaveFilters = [=](TDeviceID*) { return b; };
  fake.Device_IsHaveGetChannels = [=](TDeviceID*) { return b; };
}

TEST(DeviceCatalogue, TheCurrentDeviceIsNamedByANullPointer) {
  FakeEngine fake;
  answer_every_query(fake, 1);
  const auto rec = record_from<TDeviceInfo>(engine_record());
  // This entry keeps its name, its SubID 7 and its type -2; only the DLL id is set to 0. It must
  // still be passed as null, which shows that the DLL id alone decides.
  CDeviceInfo read_with_dll_0(&rec);
  read_with_dll_0.m_ID.m_DllID = 0;  // whatever its name and other id fields
  const auto current = Device::GetCurrentDevice();
  for (const CDeviceInfo* entry : {current.get(), &read_with_dll_0}) {
    for (const auto& query : device_queries()) {
      // Cleared for each query, so that exactly one recorded call belongs to this one.
      fake.clear_calls();
      EXPECT_EQ(query.ask(*entry), 1) << query.function;
      const auto calls = fake.calls_to(query.function);
      ASSERT_EQ(calls.size(), 1u) << query.function;
      EXPECT_TRUE(calls[0].records.at(0).empty()) << query.function;  // null device pointer
    }
  }
}

// The id is 13 bytes with no padding: four for SubID, one for the type and eight for DllID, each
// low byte first.
TEST(DeviceCatalogue, AnyOtherDeviceIsNamedByItsPackedId) {
  FakeEngine fake;
  answer_every_query(fake, 0);
  const CDeviceInfo entry = device_with_dll(0x0A0B);
  for (const auto& query : device_queries()) {
    fake.clear_calls();
    EXPECT_EQ(query.ask(entry), 0) << query.function;
    const auto calls = fake.calls_to(query.function);
    ASSERT_EQ(calls.size(), 1u) << query.function;
    EXPECT_EQ(calls[0].records.at(0), bytes({0x04, 0x03, 0x02, 0x01,          // SubID
                                             0x03,                            // Type DVB_C
                                             0x0B, 0x0A, 0, 0, 0, 0, 0, 0}))  // DllID
        << query.function;
  }
}

TEST(DeviceCatalogue, AnswersPassThroughUnchanged) {
  FakeEngine fake;
  const CDeviceInfo entry = device_with_dll(1);
  // A negative answer shows that the signed byte is not turned into 249 on the way.
  fake.Device_GetTunerType = [](TDeviceID*) { return std::int8_t{-7}; };
  EXPECT_EQ(entry.GetTunerType(), -7);
  fake.Device_IsStarted = [](TDeviceID*) { return std::uint8_t{0x80}; };  // any non-zero byte is true
  EXPECT_TRUE(entry.IsStarted());
  fake.Device_IsHardMode = [] { return std::uint8_t{3}; };
  EXPECT_TRUE(Device::IsHardMode());
  // With no function behind the call the answer is false and not a failure.
  fake.Device_IsHardMode = nullptr;
  EXPECT_FALSE(Device::IsHardMode());
}

TEST(DeviceDialog, CountsAsAnEngineWindowWhileOpen) {
  FakeEngine fake;
  std::vector<bool> shown_while_open;
  fake.Device_ShowDialog = [&](TDeviceID*) {
    // Asked from inside the engine call, the only moment at which the dialog counts as open.
    shown_while_open.push_back(Engine::IsEngineWindowsShow());
    return std::uint8_t{1};
  };
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  EXPECT_TRUE(device_with_dll(9).ShowDialog());
  EXPECT_TRUE(Device::ShowDialogOfCurrentDevice());
  // Both ways of opening the dialog, through an entry and for the current device, must raise the
  // counter.
  EXPECT_EQ(shown_while_open, (std::vector<bool>{true, true}));
  EXPECT_FALSE(Engine::IsEngineWindowsShow());

  const auto calls = fake.calls_to("Device_ShowDialog");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].records.at(0).size(), 13u);
  EXPECT_TRUE(calls[1].records.at(0).empty());  // the current device: null
}

TEST(DeviceDialog, CounterComesBackWhateverTheEngineDoes) {
  FakeEngine fake;
  fake.Device_ShowDialog = [](TDeviceID*) -> std::uint8_t { throw std::runtime_error("dialog failed"); };
  // Both paths throw before the state is checked; a count left behind by either would keep
  // IsEngineWindowsShow true.
  EXPECT_THROW(Device::ShowDialogOfCurrentDevice(), std::runtime_error);
  EXPECT_THROW(device_with_dll(9).ShowDialog(), std::runtime_error);
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
  fake.Device_ShowDialog = nullptr;  // the engine answers false
  EXPECT_FALSE(Device::ShowDialogOfCurrentDevice());
  EXPECT_FALSE(Engine::IsEngineWindowsShow());
}

TEST(DeviceCaps, PrintsThisEntrysBits) {
  FakeEngine fake;
  std::vector<std::uint32_t> asked;
  fake.Device_PrintCapsToList = [&](std::uint32_t caps, TStringItem* items, std::int32_t capacity) {
    asked.push_back(caps);
    // The caller offers room for 20 lines, and the engine returns how many it filled.
    EXPECT_EQ(capacity, 20);
    items[0].Text.write(u"DVB-S2");
    items[1].Text.write(u"CI");
    // Written beyond the returned count of 2, so it must not appear in the result.
    items[2].Text.write(u"not counted");
    return 2;
  };
  CDeviceInfo entry = device_with_dll(0);
  // The DLL id is 0 here, yet 0x30 must be asked about: the bits come from the entry itself and
  // not from the device it stands for. The second question, for a fresh current entry, passes 0.
  entry.m_Caps = 0x30;
  EXPECT_EQ(entry.GetCapsAsStringCollection(), (std::vector<std::u16string>{u"DVB-S2", u"CI"}));
  EXPECT_EQ(Device::GetCurrentDevice()->GetCapsAsStringCollection().size(), 2u);
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{0x30, 0}));
}

TEST(DeviceCaps, CountsOutsideTheRoomAreClamped) {
  FakeEngine fake;
  const CDeviceInfo entry = device_with_dll(1);
  const struct {
    std::int32_t count;
    std::size_t lines;
  } cases[] = {{0, 0}, {-1, 0}, {20, 20}, {21, 20}, {1000, 20}};
  // A negative count gives no lines, and a count above 20 gives 20, so nothing is read past the
  // array the engine was handed.
  for (const auto& c : cases) {
    fake.Device_PrintCapsToList = [&](std::uint32_t, TStringItem* items, std::int32_t capacity) {
      // Fills the whole room whatever count is returned, so each line that may be read holds text.
      for (std::int32_t i = 0; i < capacity; ++i) items[i].Text.write(u"line");
      return c.count;
    };
    EXPECT_EQ(entry.GetCapsAsStringCollection().size(), c.lines) << c.count;
  }
}

TEST(DeviceList, ReplacesTheListWithTheEnginesDevices) {
  FakeEngine fake;
  const auto filled = record_from<TDeviceInfo>(engine_record());
  // Starts with one entry, which must be gone afterwards and not be joined by the new ones.
  std::vector<std::shared_ptr<CDeviceInfo>> list{Device::GetCurrentDevice()};
  std::vector<std::uint8_t> started;
  std::vector<std::size_t> sizes_during_call;
  fake.Device_GetList = [&](TDeviceInfo* devices, std::uint8_t is_started) {
    started.push_back(is_started);
    sizes_during_call.push_back(list.size());
    devices[0] = filled;
    devices[1] = filled;
    devices[1].Version = 2;
    return 2;
  };
  Device::GetList(list, true);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->m_Name, u"Tuner \u03A9");
  EXPECT_EQ(list[0]->m_Version, 300);
  EXPECT_EQ(list[1]->m_Version, 2);
  Device::GetList(list, false);
  EXPECT_EQ(list.size(), 2u);
  // The flag reaches the engine as a byte, 1 for true and 0 for false.
  EXPECT_EQ(started, bytes({1, 0}));
  // The first call sees the one old entry, the second sees the two from the first call.
  EXPECT_EQ(sizes_during_call, (std::vector<std::size_t>{1, 2}));  // emptied after the engine call
}

TEST(DeviceList, CountsOutsideTheRoomAreClamped) {
  FakeEngine fake;
  const struct {
    std::int32_t count;
    std::size_t entries;
  } cases[] = {{0, 0}, {-5, 0}, {50, 50}, {51, 50}, {0x7FFFFFFF, 50}};
  // The room is 50 records. The list begins with one entry, so the cases 0 and -5 also show that
  // an empty answer removes what was there.
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<CDeviceInfo>> list{Device::GetCurrentDevice()};
    fake.Device_GetList = [&](TDeviceInfo*, std::uint8_t) { return c.count; };
    Device::GetList(list, true);
    EXPECT_EQ(list.size(), c.entries) << c.count;
  }
}

// Device_Set with a copy of every record it was handed.
struct SetCall {
  // Stays -1 until the engine function is called, which tells "not called" from a count of 0.
  std::int32_t count = -1;
  std::vector<std::uint8_t> records;
};

void capture_set(FakeEngine& fake, SetCall& seen, std::uint8_t answer) {
  // Only seen is held by reference, so it must outlive the calls made through the fake; the answer
  // is copied because it is a parameter of this function.
  fake.Device_Set = [&seen, answer](TDeviceInfo* devices, std::int32_t count) {
    seen.count = count;
    seen.records.resize(sizeof(TDeviceInfo) * static_cast<std::size_t>(count));
    // The records are valid only during the call, so they are copied here. With a count of 0 the
    // pointer is not touched at all.
    if (count > 0) std::memcpy(seen.records.data(), static_cast<const void*>(devices), seen.records.size());
    return answer;
  };
}

TEST(DeviceSet, HandsTheEntriesOverInOrder) {
  FakeEngine fake;
  SetCall seen;
  capture_set(fake, seen, 1);
  auto second = std::make_shared<CDeviceInfo>(device_with_dll(2));
  second->m_Name = u"Second";
  EXPECT_TRUE(Device::Set({Device::GetCurrentDevice(), second}));
  ASSERT_EQ(seen.count, 2);
  EXPECT_EQ(slice(seen.records, 0, 16), bytes({'C', 0, 'u', 0, 'r', 0, 'r', 0, 'e', 0, 'n', 0, 't', 0, 0, 0}));
  // The second record starts at byte 854, directly after the first, with no padding between them.
  EXPECT_EQ(slice(seen.records, 854, 14), bytes({'S', 0, 'e', 0, 'c', 0, 'o', 0, 'n', 0, 'd', 0, 0, 0}));
  EXPECT_EQ(slice(seen.records, 854 + 820, 8), bytes({2, 0, 0, 0, 0, 0, 0, 0}));  // second ID.DllID
  EXPECT_EQ(slice(seen.records, 828, 26), std::vector<std::uint8_t>(26, 0));        // reserved zero

  // Installed again to change the answer to 0. The count still holds 2 from before, so the 0 below
  // proves that an empty list reaches the engine too.
  capture_set(fake, seen, 0);
  EXPECT_FALSE(Device::Set({}));
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ(fake.calls_to("Device_Set").size(), 2u);
}

TEST(DeviceSet, HandsOverAtMostFiftyAndSkipsNullEntries) {
  FakeEngine fake;
  SetCall seen;
  capture_set(fake, seen, 1);
  // One null entry comes first and another follows the eleventh device, so skipping is checked
  // both at the start and inside the first fifty.
  std::vector<std::shared_ptr<CDeviceInfo>> list{nullptr};
  for (int i = 0; i < 60; ++i) {
    list.push_back(std::make_shared<CDeviceInfo>(device_with_dll(static_cast<std::uint64_t>(i + 1))));
    if (i == 10) list.push_back(nullptr);
  }
  EXPECT_TRUE(Device::Set(list));
  // Of 62 elements 60 are devices; the limit counts devices, and null entries use up no place.
  ASSERT_EQ(seen.count, 50);
  // The ids must run from 1 to 50 without a gap. They fit in one byte, so the low byte is enough.
  for (std::size_t i = 0; i < 50; ++i)
    EXPECT_EQ(seen.records[i * 854 + 820], i + 1) << i;  // ID.DllID, low byte
}

TEST(DeviceSignal, ReadsTheThreeValues) {
  FakeEngine fake;
  // No engine function is set yet, so the reading is all zero and not locked.
  const CSignalInfo none = Device::GetSignalState();
  EXPECT_EQ(none.m_Level, 0);
  EXPECT_EQ(none.m_Quality, 0);
  EXPECT_FALSE(none.m_bLocked);

  fake.Device_GetSignalState = [](std::int32_t* level, std::int32_t* quality, std::uint8_t* locked) {
    // The three variables must be zeroed before the call, so an engine that writes nothing gives
    // zeros and not leftover memory.
    EXPECT_EQ(*level, 0);
    EXPECT_EQ(*quality, 0);
    EXPECT_EQ(*locked, 0);
    *level = -60;
    *quality = 87;
    *locked = 2;
    return std::uint8_t{0};  // not looked at
  };
  // The function returned 0 and its values count all the same; a locked byte of 2 reads as true,
  // like the other flags.
  const CSignalInfo reading = Device::GetSignalState();
  EXPECT_EQ(reading.m_Level, -60);
  EXPECT_EQ(reading.m_Quality, 87);
  EXPECT_TRUE(reading.m_bLocked);
}

}  // namespace
}  // namespace SelvaneEngine
