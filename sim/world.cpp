// SPDX-License-Identifier: MIT
#include "sim/world.hpp"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "sim/world/modulation.hpp"
#include "sim/satellite_plans.hpp"

namespace selvane::sim {
namespace {

using SelvaneEngine::EFecValues;
using SelvaneEngine::EStreamTypes;
using SelvaneEngine::ETunerTypes;

// The four ids tell the simulated drivers apart: packed_id copies them into a device id and
// find_device compares them, together with sub id and tuner type, to get back to the entry in
// world_devices.
constexpr std::uint64_t dll_satellite = 0x5E1A0001;
constexpr std::uint64_t dll_cable = 0x5E1A0002;
constexpr std::uint64_t dll_terrestrial = 0x5E1A0003;
constexpr std::uint64_t dll_iptv = 0x5E1A0004;

// A multicast group as the records carry it: first octet lowest.
constexpr std::uint32_t group(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return a | (b << 8) | (c << 16) | (static_cast<std::uint32_t>(d) << 24);
}

// A CA system of the world's pay-TV operators.
struct ca_system {
  // In the stream record made from this, the CA type travels in the magazine field and the EMM PID
  // in the page field, because make_service has no fields of their own to put them in.
  std::int16_t ca_type;
  // Only the low three bytes reach a channel: make_channel copies them into the place of the
  // language code.
  std::uint32_t provider;
  std::int16_t emm_pid;
};
constexpr ca_system conax{0x0B00, 0x000B01, 0x0030};
constexpr ca_system viaccess{0x0500, 0x032830, 0x0031};

// What a transponder's service list gives for one service; the PIDs and
// streams follow from its place on the transponder.
struct service_entry {
  std::u16string name;
  service_kind kind;
  bool scrambled;
  // Selects more than the picture format: an HD television service is marked as AVC and also gets
  // an AC-3 track.
  bool hd;
};

// Derives all ids of a service from its transport stream id and its index on the transponder.
// Index 1 on transponder 1102 gives service id 11022, PMT PID 0x140 and video PID 0x141. The index
// has to stay below 10, or the service id runs into those of the next transport stream.
world_service make_service(const service_entry& entry, std::size_t index, std::uint16_t tid,
                           const char16_t* provider, const char* language, const char* second_language,
                           std::int32_t channel_number) {
  // Each service owns a block of 0x40 PIDs. The highest offset used below is 0x30, for the ECM
  // PID, so neighbouring services do not overlap; a new offset must stay under 0x40.
  const auto base = static_cast<std::uint16_t>(0x100 + 0x40 * index);
  world_service s{};
  s.sid = static_cast<std::uint16_t>(tid * 10 + index + 1);
  s.name = entry.name;
  s.provider = provider;
  s.kind = entry.kind;
  s.scrambled = entry.scrambled;
  s.avc = entry.hd;
  s.pmt_pid = base;
  s.channel_number = channel_number;
  const auto pid = [&](int offset) { return static_cast<std::int16_t>(base + offset); };
  const EStreamTypes audio = EStreamTypes::EST_AUDIO;
  // In both branches an audio stream is pushed first. make_channel relies on that order when it
  // selects stream 0 as the current audio.
  if (entry.kind == service_kind::tv) {
    s.video_pid = static_cast<std::uint16_t>(base + 1);
    s.pcr_pid = s.video_pid;
    s.teletext_pid = static_cast<std::uint16_t>(base + 0x20);
    s.streams.push_back({audio, 0, language, 0, 0, pid(2)});
    // A null second language means the network broadcasts one audio language only, and PID offset
    // 3 then stays unused.
    if (second_language != nullptr) s.streams.push_back({audio, 0, second_language, 0, 0, pid(3)});
    // The AC-3 track repeats the first language on a PID of its own, so an HD service has two
    // tracks with the same language code that differ in stream type.
    if (entry.hd) s.streams.push_back({EStreamTypes::EST_AC3_AUDIO, 0, language, 0, 0, pid(4)});
    // DVB subtitles: composition page 1, ancillary page 1.
    s.streams.push_back({EStreamTypes::EST_SUBTITLE, 0x10, language, 1, 1, pid(5)});
    // Teletext: the index page 100 and the subtitle page 777.
    s.streams.push_back({EStreamTypes::EST_TELETEXT_PAGE, 1, language, 0x00, 1, pid(0x20)});
    // Both teletext entries share one PID and differ in page and magazine. The page holds its two
    // digits as hex digits and the magazine the hundreds, so 0x77 with magazine 7 is page 777, and
    // 0x00 with magazine 1 is page 100.
    s.streams.push_back({EStreamTypes::EST_TELETEXT_PAGE, 2, language, 0x77, 7, pid(0x20)});
  } else {
    // Without video the clock reference moves to the audio PID. The video and teletext PIDs keep
    // the 0 they got from the value initialisation of s.
    s.pcr_pid = static_cast<std::uint16_t>(base + 2);
    s.streams.push_back({audio, 0, language, 0, 0, pid(2)});
  }
  // The parity of the transport stream id picks the CA system, so all scrambled services of one
  // transponder share it: 1102 takes conax, 1101 takes viaccess.
  if (entry.scrambled) {
    const ca_system& ca = (tid % 2 == 0) ? conax : viaccess;
    s.ecm_pid = static_cast<std::uint16_t>(base + 0x30);
    // The null language is deliberate: for a CA stream make_channel reads the provider field
    // instead. The stream's own PID is the ECM PID, while the EMM PID sits in the page field.
    s.streams.push_back({EStreamTypes::EST_CA_SYSTEM, 0, nullptr, ca.emm_pid, ca.ca_type,
                         static_cast<std::int16_t>(s.ecm_pid), ca.provider});
  }
  return s;
}

// One row of the built-in tables, or one made from a plan file by entry_from_plan. Frequencies are
// in kHz and symbol rates in thousands per second, with 0 for terrestrial, which has none.
struct transponder_entry {
  std::int32_t frequency;
  std::int32_t symbol_rate;
  bool vertical;
  bool dvb_s2;
  EFecValues fec;
  std::uint16_t tid;
  std::vector<service_entry> services;
};

// What the transponders of one network have in common. The position is in tenths of a degree east,
// 192 for 19.2E, and 0 off satellite; for satellites it is the key that plan_for matches against a
// plan. The text pointers refer to literals, so copies of an entry may share them.
struct network_entry {
  ETunerTypes network;
  std::int32_t position;
  std::u16string network_name;
  std::uint16_t nid;
  const char16_t* provider;
  const char* language;
  const char* second_language;
  modulation_scheme modulation;  // for DVB-S the S2 transponders use 8PSK
  std::vector<transponder_entry> transponders;
};

constexpr service_kind tv = service_kind::tv;
constexpr service_kind radio = service_kind::radio;
constexpr EFecValues fec_2_3 = EFecValues::FEC_2_3;
constexpr EFecValues fec_3_4 = EFecValues::FEC_3_4;
constexpr EFecValues fec_5_6 = EFecValues::FEC_5_6;
constexpr EFecValues fec_8_9 = EFecValues::FEC_8_9;
constexpr EFecValues fec_auto = EFecValues::FEC_AUTO;

// Returns a fresh copy on each call. The order of networks, transponders and services sets the
// channel numbers, so inserting a row renumbers the services after it.
std::vector<network_entry> network_entries() {
  return {
      {ETunerTypes::DVB_S, 192, u"Selvane Sat 19.2E", 1, u"Selvane Media", "deu", "eng", modulation_scheme::qpsk,
       {
           {11362000, 22000, false, true, fec_2_3, 1101,
            {{u"Rhein TV HD", tv, false, true}, {u"Alpen Kino HD", tv, true, true},
             {u"Rhein Radio", radio, false, false}}},
           {11494000, 22000, false, true, fec_2_3, 1102,
            {{u"Nordlicht HD", tv, false, true}, {u"Kinowelt Premium HD", tv, true, true}}},
           {11720000, 27500, false, false, fec_3_4, 1103,
            {{u"Rhein TV", tv, false, false}, {u"Nordlicht", tv, false, false},
             {u"Wellenklang", radio, false, false}, {u"Kinowelt Premium", tv, true, false}}},
           {11836000, 27500, false, false, fec_3_4, 1104,
            {{u"Elbe Nachrichten", tv, false, false}, {u"Elbe Radio", radio, false, false},
             {u"Donau Sport", tv, true, false}}},
           {11953000, 27500, false, false, fec_3_4, 1105,
            {{u"Kanal Bodensee", tv, false, false}, {u"Bodensee Welle", radio, false, false}}},
           {12109000, 27500, false, false, fec_3_4, 1106,
            {{u"Harz Kinder", tv, false, false}, {u"Harz Dokumentation", tv, false, false},
             {u"Klassik Harz", radio, false, false}}},
           {12188000, 27500, false, false, fec_3_4, 1107,
            {{u"Mosel Musik", tv, false, false}, {u"Mosel Radio", radio, false, false}}},
           {12603000, 22000, false, false, fec_5_6, 1108,
            {{u"Spree Reisen", tv, false, false}, {u"Spree Jazz", radio, false, false}}},
       }},
      {ETunerTypes::DVB_S, 130, u"Selvane Sat 13.0E", 2, u"Selvane Europa", "ita", "fra", modulation_scheme::qpsk,
       {
           {10992000, 27500, true, false, fec_2_3, 2101,
            {{u"Laguna Uno", tv, false, false}, {u"Laguna Due", tv, false, false}}},
           {11034000, 27500, true, false, fec_3_4, 2102,
            {{u"Riviera Cinema", tv, true, false}, {u"Riviera Radio", radio, false, false}}},
           {11200000, 27500, true, false, fec_5_6, 2103,
            {{u"Monte Notizie", tv, false, false}, {u"Monte Sport", tv, true, false}}},
           {11727000, 27500, true, false, fec_3_4, 2104,
            {{u"Provence Info", tv, false, false}, {u"Radio Provence", radio, false, false}}},
           {12111000, 27500, true, false, fec_3_4, 2105,
            {{u"Adria Musica", tv, false, false}, {u"Adria Classica", radio, false, false}}},
       }},
      {ETunerTypes::DVB_S, 282, u"Selvane Sat 28.2E", 3, u"Selvane Isles", "eng", nullptr, modulation_scheme::qpsk,
       {
           {10773000, 22000, false, false, fec_5_6, 3101,
            {{u"Thames One", tv, false, false}, {u"Thames Radio", radio, false, false}}},
           {10847000, 23000, true, true, fec_8_9, 3102,
            {{u"Highland HD", tv, true, true}, {u"Severn HD", tv, false, true}}},
           {11023000, 23000, false, true, fec_8_9, 3103,
            {{u"Moorland Movies HD", tv, true, true}, {u"Coastline Radio", radio, false, false}}},
       }},
      {ETunerTypes::DVB_S, 235, u"Selvane Sat 23.5E", 4, u"Selvane Vltava", "ces", "slk", modulation_scheme::qpsk,
       {
           {11817000, 27500, true, true, fec_3_4, 4101,
            {{u"Vltava HD", tv, false, true}, {u"Tatra HD", tv, true, true},
             {u"Radio Vltava", radio, false, false}}},
       }},
      {ETunerTypes::DVB_C, 0, u"Selvane Kabel", 61, u"Selvane Kabel", "deu", nullptr, modulation_scheme::qam256,
       {
           {346000, 6900, false, false, fec_auto, 6101,
            {{u"Stadt TV", tv, false, false}, {u"Stadt Radio", radio, false, false}}},
           {354000, 6900, false, false, fec_auto, 6102,
            {{u"Kabel Kino", tv, true, false}, {u"Kabel Sport HD", tv, true, true}}},
           {362000, 6900, false, false, fec_auto, 6103,
            {{u"Region Eins", tv, false, false}, {u"Region Welle", radio, false, false}}},
       }},
      {ETunerTypes::DVB_T, 0, u"Selvane Terre", 71, u"Selvane Terre", "fra", "eng", modulation_scheme::qam64,
       {
           {474000, 0, false, false, fec_2_3, 7101,
            {{u"Terre Une", tv, false, true}, {u"Terre Deux", tv, false, true}}},
           {522000, 0, false, false, fec_2_3, 7102,
            {{u"Terre Info", tv, false, true}, {u"Radio Terre", radio, false, false}}},
           {690000, 0, false, false, fec_2_3, 7103,
            {{u"Terre Cinema", tv, true, true}}},
       }},
  };
}

// Turns a table row into a full transponder. The channel number is taken by reference and advanced
// once per service, so numbering runs on across transponders: the first built-in one has three
// services and takes 1 to 3, the next starts at 4.
world_transponder make_transponder(const network_entry& net, const transponder_entry& entry,
                                   std::int32_t& channel_number) {
  world_transponder tr{};
  tr.network = net.network;
  tr.position = net.position;
  tr.frequency = entry.frequency;
  tr.symbol_rate = entry.symbol_rate;
  tr.vertical = entry.vertical;
  tr.dvb_s2 = entry.dvb_s2;
  tr.fec = entry.fec;
  // The network's scheme holds for DVB-S transponders; an S2 transponder on the same satellite
  // overrides it with 8PSK. The flag is ignored off satellite.
  const bool psk8 = net.network == ETunerTypes::DVB_S && entry.dvb_s2;
  tr.qam = qam_number(net.network, psk8 ? modulation_scheme::psk8 : net.modulation);
  tr.tid = entry.tid;
  tr.nid = net.nid;
  tr.network_name = net.network_name;
  // Level and quality vary a little from transponder to transponder.
  tr.level = 70 + static_cast<std::int32_t>(entry.tid % 7) * 3;
  // The remainders keep level within 70 to 88 and quality within 80 to 96, which also fits the
  // int8_t that make_channel narrows them to. Transport stream 1101 gets level 76 and quality 84.
  tr.quality = 80 + static_cast<std::int32_t>(entry.tid % 5) * 4;
  // The division drops the kHz part, so 11362000 horizontal is named "11362 H". Two transponders
  // within the same MHz and polarisation would share a name.
  const std::string mhz = std::to_string(entry.frequency / 1000);
  tr.name = std::u16string(mhz.begin(), mhz.end());
  if (net.network == ETunerTypes::DVB_S) tr.name += entry.vertical ? u" V" : u" H";
  for (std::size_t i = 0; i < entry.services.size(); ++i) {
    tr.services.push_back(make_service(entry.services[i], i, entry.tid, net.provider, net.language,
                                       net.second_language, channel_number++));
  }
  return tr;
}

std::u16string decimal_text(std::uint32_t n) {
  // Digits are plain ASCII, so widening them one by one yields correct UTF-16.
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Most sections of the package's files are named after the provider of the
// transponder; the rest are "CHANNEL" or "channel 10964000".
bool names_a_provider(const std::u16string& label) {
  static constexpr std::u16string_view generic = u"channel";
  // A label too short to hold "channel" cannot be generic, so it counts as a provider unless it is
  // empty.
  if (label.size() < generic.size()) return !label.empty();
  for (std::size_t i = 0; i < generic.size(); ++i) {
    // Folds ASCII capitals only, which is enough to compare with the lower-case ASCII word.
    const char16_t c = label[i] >= u'A' && label[i] <= u'Z' ? static_cast<char16_t>(label[i] - u'A' + u'a') : label[i];
    if (c != generic[i]) return true;
  }
  // The whole prefix matched, whatever follows it: "CHANNEL" and "channel 10964000" both end here,
  // and so would a provider whose name starts with that word.
  return false;
}

// A transponder of a real plan with the services the world puts on it: one
// to four, chosen by its frequency, so a plan file gives the same world on
// every run. They are named after the provider the section names (else the
// network's) and numbered per provider: "SES TV 3 HD", "Sky UK Radio 1".
transponder_entry entry_from_plan(const plan_entry& plan, std::uint16_t tid, const std::u16string& provider,
                                  std::map<std::u16string, std::uint32_t>& numbers) {
  const world_transponder& real = plan.transponder;
  // Takes over the tuning data of the plan. The entry has no field for the modulation, which is
  // why build_transponders restores it afterwards.
  transponder_entry entry{real.frequency, real.symbol_rate, real.vertical, real.dvb_s2, real.fec, tid, {}};
  const auto mhz = static_cast<std::uint32_t>(real.frequency / 1000);
  // The count follows from the frequency alone. 11347 MHz leaves remainder 3 and so gets four
  // services: three television and one radio.
  const std::uint32_t count = 1 + mhz % 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // A radio service appears only as the last of three or four, so a transponder with one or two
    // services carries television only.
    const bool is_radio = count >= 3 && i + 1 == count;
    const bool hd = real.dvb_s2 && !is_radio;
    const std::u16string kind = is_radio ? u" Radio " : u" TV ";
    // The map starts a new key at 0, so the first number is 1. The key contains the kind but not
    // the HD suffix: television and radio count separately, while HD and SD services of a provider
    // share one sequence.
    const std::u16string name = provider + kind + decimal_text(++numbers[provider + kind]) + (hd ? u" HD" : u"");
    // About a third of the television services are scrambled, and radio is not. At 11347 MHz the
    // sum is divisible by 3 for i = 2, so the third service is the scrambled one.
    entry.services.push_back({name, is_radio ? radio : tv, !is_radio && (mhz + i) % 3 == 0, hd});
  }
  return entry;
}

// Finds the plan that replaces a network's built-in transponders, or null where the built-in ones
// stay. The result points into plans and must not outlive it; with two plans for one position the
// first wins.
const satellite_plan* plan_for(const std::vector<satellite_plan>& plans, const network_entry& net) {
  if (net.network != ETunerTypes::DVB_S) return nullptr;
  for (const satellite_plan& plan : plans)
    if (plan.position == net.position) return &plan;
  return nullptr;
}

// Builds the whole world from the tables. A satellite with a plan has its built-in transponders
// replaced, other networks keep theirs, and the IPTV services come last. A plan for a position
// that no network has is ignored.
std::vector<world_transponder> build_transponders(const std::vector<satellite_plan>& plans) {
  std::vector<world_transponder> all;
  // One counter serves the whole world, so channel numbers are consecutive and unique, but they
  // shift when a plan changes the number of services before them.
  std::int32_t channel_number = 1;
  for (const network_entry& net : network_entries()) {
    const satellite_plan* plan = plan_for(plans, net);
    if (plan == nullptr) {
      for (const transponder_entry& entry : net.transponders) all.push_back(make_transponder(net, entry, channel_number));
      continue;
    }
    // Transport stream ids as the built-in plans number them, 1101 on for
    // network 1. The satellite networks are 1 to 4 and a plan holds at most
    // max_plan_entries transponders, so the service ids made from them (ten
    // times the id and the service's place) stay within 16 bits.
    static_assert((4 * 1000 + 100 + max_plan_entries) * 10 + 9 <= 0xFFFF);
    // Declared inside the loop, so service names start again at 1 on each satellite, even for a
    // provider present on several.
    std::map<std::u16string, std::uint32_t> numbers;
    for (std::size_t i = 0; i < plan->transponders.size(); ++i) {
      const plan_entry& real = plan->transponders[i];
      // Ids follow the plan's order, so adding a transponder in the middle changes the ids of
      // those after it.
      const auto tid = static_cast<std::uint16_t>(net.nid * 1000 + 100 + i + 1);
      const std::u16string provider = names_a_provider(real.label) ? real.label : std::u16string(net.provider);
      world_transponder tr = make_transponder(net, entry_from_plan(real, tid, provider, numbers), channel_number);
      // Has to follow make_transponder, which fills in the modulation from the network's default;
      // the plan knows the real one.
      tr.qam = real.transponder.qam;
      all.push_back(std::move(tr));
    }
  }
  // IPTV: one service per multicast group.
  const service_entry iptv_services[] = {{u"Stream News", tv, false, true},
                                       {u"Stream Music", tv, false, false},
                                       {u"Stream Radio", radio, false, false}};
  // The bound must equal the number of entries in iptv_services. Frequency, symbol rate and
  // position stay 0, since find_transponder identifies these by group and port.
  for (std::uint8_t i = 0; i < 3; ++i) {
    world_transponder tr{};
    tr.network = ETunerTypes::IPTV;
    tr.tid = static_cast<std::uint16_t>(8101 + i);
    tr.nid = 81;
    tr.network_name = u"Selvane Stream";
    tr.multicast_group = group(239, 1, 1, static_cast<std::uint8_t>(i + 1));
    tr.port = 1234;
    tr.level = 100;
    tr.quality = 100;
    tr.name = u"239.1.1." + std::u16string(1, static_cast<char16_t>(u'1' + i));
    tr.services.push_back(
        make_service(iptv_services[i], 0, tr.tid, u"Selvane Stream", "eng", nullptr, channel_number++));
    all.push_back(std::move(tr));
  }
  return all;
}

}  // namespace

// Expects exactly one capability bit. A combined mask, 0 or an unknown bit gives null, which the
// caller has to handle.
const char16_t* capability_name(std::uint32_t bit) {
  switch (bit) {
    case cap_dvb_s2: return u"DVB-S2";
    case cap_diseqc_10: return u"DiSEqC 1.0";
    case cap_diseqc_11: return u"DiSEqC 1.1";
    case cap_positioner: return u"DiSEqC 1.2 positioner";
    case cap_usals: return u"USALS";
    case cap_ci: return u"Common interface";
    case cap_hardware_pid_filter: return u"Hardware PID filter";
    case cap_dvb_c: return u"DVB-C";
    case cap_dvb_t: return u"DVB-T";
    case cap_multicast: return u"IP multicast";
    default: return nullptr;
  }
}

const std::vector<world_device>& world_devices() {
  // Built on the first call and constant afterwards, so references and pointers to its elements
  // stay valid; device_index and the find functions depend on that.
  static const std::vector<world_device> devices = {
      {u"Selvane Sim DVB-S2 Tuner", u"SimSatellite.dll", ETunerTypes::DVB_S, 0, dll_satellite,
       cap_dvb_s2 | cap_diseqc_10 | cap_diseqc_11 | cap_positioner | cap_usals | cap_ci |
           cap_hardware_pid_filter,
       105, 3, true, false, false, true, false, true},
      {u"Selvane Sim DVB-C Tuner", u"SimCable.dll", ETunerTypes::DVB_C, 0, dll_cable,
       cap_dvb_c | cap_ci | cap_hardware_pid_filter, 102, 3, false, false, false, true, false, false},
      {u"Selvane Sim DVB-T Tuner", u"SimTerrestrial.dll", ETunerTypes::DVB_T, 0, dll_terrestrial,
       cap_dvb_t | cap_hardware_pid_filter, 101, 3, false, false, false, true, false, false},
      {u"Selvane Sim IPTV Source", u"SimIptv.dll", ETunerTypes::IPTV, 0, dll_iptv, cap_multicast,
       100, 3, false, true, true, false, true, false},
  };
  return devices;
}

// The last field is the DiSEqC switch input counted from 0, or -1 for none; dish_for turns it into
// the dish's switching method. Positions have to agree with those in network_entries, or a
// satellite has no transponders.
const std::vector<world_satellite>& world_satellites() {
  // 23.5E hangs on no switch input: only the positioner reaches it.
  static const std::vector<world_satellite> satellites = {
      {192, u"Selvane Sat 19.2E", 0},
      {130, u"Selvane Sat 13.0E", 1},
      {282, u"Selvane Sat 28.2E", 2},
      {235, u"Selvane Sat 23.5E", -1},
  };
  return satellites;
}

namespace {

std::vector<world_transponder>& transponders() {
  // The first use builds the built-in world. Unlike the device and satellite lists this one can be
  // replaced later, by set_satellite_plans.
  static std::vector<world_transponder> all = build_transponders({});
  return all;
}

// True while transponders() holds the world built without plans, which is also its initial state.
bool built_in_plans = true;

}  // namespace

const std::vector<world_transponder>& world_transponders() { return transponders(); }

// Replaces the world's transponders. Pointers and references to transponders or services obtained
// earlier, for example from find_transponder, are dangling after a rebuild and have to be looked
// up again.
void set_satellite_plans(const std::vector<satellite_plan>& plans) {
  // Going from the built-in world to the built-in world would change nothing, and returning here
  // keeps existing pointers valid.
  if (plans.empty() && built_in_plans) return;
  transponders() = build_transponders(plans);
  built_in_plans = plans.empty();
}

// Works by pointer distance, so the argument must be an element of world_devices() itself; a copy
// of one gives a meaningless result.
std::size_t device_index(const world_device& device) {
  return static_cast<std::size_t>(&device - world_devices().data());
}

// The inverse of find_device: the three fields set here are the ones compared there, so the two
// must change together.
ChListFormat::TDeviceID packed_id(const world_device& device) {
  ChListFormat::TDeviceID id{};
  id.SubID = device.sub_id;
  id.Type = static_cast<std::int8_t>(device.type);
  id.DllID = device.dll_id;
  return id;
}

SelvaneEngine::CDeviceID device_id(const world_device& device) {
  const ChListFormat::TDeviceID packed = packed_id(device);
  return SelvaneEngine::CDeviceID(&packed);
}

// Gives null when the id is not on this transponder. The pointer refers into the transponder's
// service list and lives no longer than that.
const world_service* find_service(const world_transponder& transponder, std::uint16_t sid) {
  for (const world_service& s : transponder.services)
    if (s.sid == sid) return &s;
  return nullptr;
}

const world_device* find_device(const ChListFormat::TDeviceID& id) {
  for (const world_device& d : world_devices()) {
    // All three fields have to agree. The type is narrowed the same way as in packed_id, so both
    // sides compare as int8_t.
    if (d.dll_id == id.DllID && d.sub_id == id.SubID && static_cast<std::int8_t>(d.type) == id.Type)
      return &d;
  }
  return nullptr;
}

// With several devices of a type the first in the list is taken; null means there is none.
const world_device* find_device_of_type(SelvaneEngine::ETunerTypes type) {
  for (const world_device& d : world_devices())
    if (d.type == type) return &d;
  return nullptr;
}

const world_satellite* find_satellite(std::int32_t position) {
  for (const world_satellite& s : world_satellites())
    if (s.position == position) return &s;
  return nullptr;
}

// Prefers the satellite on switch input 0 and falls back to the first in the list, so a reference
// can be returned without a null case as long as the list is not empty.
const world_satellite& first_satellite() {
  for (const world_satellite& s : world_satellites())
    if (s.switch_port == 0) return s;
  return world_satellites().front();
}

// Describes a dish with a universal Ku-band LNB, all frequencies in kHz. Below the switch
// frequency the low oscillator applies: 11362 MHz less 9750 gives 1612 MHz. Above it the high one
// does: 11720 less 10600 gives 1120 MHz.
SelvaneEngine::CDiseqTreeItem dish_for(const world_satellite& satellite) {
  SelvaneEngine::CDiseqTreeItem dish;
  dish.m_Position = satellite.position;
  dish.m_LnbType = SelvaneEngine::ELnbTypes::LT_LINE_KU;
  dish.m_LOF1 = 9750000;
  dish.m_LOF2 = 10600000;
  dish.m_Switch = 11700000;
  dish.m_Power = true;
  // A satellite is reached either through a DiSEqC 1.0 switch input or by the positioner. In the
  // second case the switch type and port keep their defaults.
  if (satellite.switch_port >= 0) {
    dish.m_DiseqType = SelvaneEngine::EDiseqTypes::DT_10;
    dish.m_DiseqPort = satellite.switch_port;
  } else {
    dish.m_bPositioner = true;
  }
  if (const world_device* tuner = find_device_of_type(ETunerTypes::DVB_S)) dish.m_DeviceID = device_id(*tuner);
  return dish;
}

// Looks up what a tuning request would hit, or null for an empty frequency or group. Which
// arguments count depends on the network: group and port for IPTV, otherwise frequency, plus
// position and polarisation on satellite.
const world_transponder* find_transponder(SelvaneEngine::ETunerTypes network, std::int32_t position,
                                          std::int32_t frequency, bool vertical,
                                          std::uint32_t multicast_group, std::int32_t port) {
  for (const world_transponder& tr : world_transponders()) {
    if (tr.network != network) continue;
    if (network == ETunerTypes::IPTV) {
      if (tr.multicast_group == multicast_group && tr.port == port) return &tr;
      continue;
    }
    // Allows up to 2 MHz either way, so a request for 11363500 finds the transponder at 11362000.
    // The first match in world order is returned, not the nearest. The subtraction is done in 64
    // bits so that extreme requests cannot overflow it.
    if (std::abs(std::int64_t{tr.frequency} - frequency) > 2000) continue;
    // Satellites reuse the same frequencies at other positions and in the other polarisation, so
    // both must match; cable and terrestrial requests may pass anything here.
    if (network == ETunerTypes::DVB_S && (tr.position != position || tr.vertical != vertical)) continue;
    return &tr;
  }
  return nullptr;
}

// Lists a network's transponders in world order, for satellite only those at the given position;
// elsewhere the position is ignored. Without a match the list is empty.
std::vector<SelvaneEngine::CTransponderInfo> transponder_plan(SelvaneEngine::ETunerTypes network,
                                                              std::int32_t position) {
  std::vector<SelvaneEngine::CTransponderInfo> plan;
  for (const world_transponder& tr : world_transponders()) {
    if (tr.network != network || (network == ETunerTypes::DVB_S && tr.position != position)) continue;
    SelvaneEngine::CTransponderInfo info;
    info.m_ChName = tr.name;
    info.m_Frequency = tr.frequency;
    info.m_SymbolRate = tr.symbol_rate;
    info.m_IsVertPol = tr.vertical;
    info.m_Qam = static_cast<std::int32_t>(tr.qam);
    info.m_bDVB_S2 = tr.dvb_s2;
    info.m_FEC = tr.fec;
    info.m_MulticastGroup.m_Value = tr.multicast_group;
    info.m_Port = tr.port;
    if (const world_device* device = find_device_of_type(network)) info.m_DeviceID = device_id(*device);
    plan.push_back(info);
  }
  return plan;
}

// Combines transponder and service into the engine's channel record. The device and LNB come from
// the caller, as the world does not tie a transponder to either.
SelvaneEngine::CChannel make_channel(const world_transponder& tr, const world_service& s,
                                     const SelvaneEngine::CDeviceID& device, std::uint16_t lnb) {
  SelvaneEngine::CChannel ch;
  ch.m_ID.m_DevID = device;
  ch.m_ID.m_TID = tr.tid;
  ch.m_ID.m_SID = s.sid;
  ch.m_ID.m_SatPosition = static_cast<std::uint16_t>(tr.position);
  ch.m_ID.m_LNB = lnb;
  ch.m_ID.m_NID = tr.nid;
  ch.m_ID.m_PCR = s.pcr_pid;
  ch.m_ID.m_Frequency = tr.frequency;
  ch.m_ID.m_MulticastGroup.m_Value = tr.multicast_group;
  ch.m_Caption = s.name;
  ch.m_ServiceLabel = s.name;
  ch.m_ProviderLabel = s.provider;
  ch.m_NetworkName = tr.network_name;
  ch.m_VideoPID = s.video_pid;
  ch.m_TeletextPID = s.teletext_pid;
  ch.m_PCR_PID = s.pcr_pid;
  ch.m_PMT_PID = s.pmt_pid;
  ch.m_ECM_PID = s.ecm_pid;
  auto streams = std::make_shared<SelvaneEngine::CChannel::LngStreamArray>();
  for (const world_stream& w : s.streams) {
    SelvaneEngine::CChannelLngStream stream;
    stream.m_StreamType = w.type;
    stream.m_SubType = w.sub_type;
    // Four zeroed bytes of which at most three are filled, so the code stays zero-terminated, and
    // empty for a stream with no language.
    char code[4] = {};
    if (w.type == SelvaneEngine::EStreamTypes::EST_CA_SYSTEM) {
      // Copies the low three bytes in memory order. On a little-endian machine 0x032830 becomes 30
      // 28 03, lowest byte first.
      std::memcpy(code, &w.provider, 3);
    } else if (w.language != nullptr) {
      // Copies no more than the string holds, so a code shorter than three letters does not read
      // past its terminator.
      std::memcpy(code, w.language, std::strlen(w.language) < 3 ? std::strlen(w.language) : 3);
    }
    stream.m_LanguageID.FromPChar(code);
    // The meaning of these two fields depends on the stream type: page and magazine for teletext,
    // composition and ancillary page for subtitles, EMM PID and CA type for a CA system.
    stream.m_composition_page_id_PageNumber = w.page;
    stream.m_ancillary_page_id_MagazineNumber = w.magazine;
    stream.m_Pid = w.pid;
    streams->push_back(stream);
  }
  ch.m_LngStreams = std::move(streams);
  // Entry 0 is an audio stream because make_service pushes one first; -1 leaves subtitles
  // unselected.
  ch.m_CurrentAudio = 0;
  ch.m_CurrentSubtitle = -1;
  ch.m_SymbolRate = tr.symbol_rate;
  ch.m_Qam = tr.qam;
  ch.m_IsVertPol = tr.vertical;
  ch.m_bIsDVB_S2 = tr.dvb_s2;
  ch.m_FEC = tr.fec;
  ch.m_Quality = static_cast<std::int8_t>(tr.quality);
  ch.m_Level = static_cast<std::int8_t>(tr.level);
  ch.SetScrambled(s.scrambled);
  ch.m_ChannelNumber = s.channel_number;
  ch.m_IsCanUpdate = true;
  ch.m_bIsAvcVideo = s.avc;
  ch.m_Port = tr.port;
  return ch;
}

}  // namespace selvane::sim
