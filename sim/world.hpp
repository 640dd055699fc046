// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The simulated engine's world: its devices, the satellites, cable and
/// terrestrial networks and IPTV groups they receive, and the services on
/// every transponder. Built in and deterministic: the same on every run and
/// every target, so tests can name what a scan finds.
///
/// Units, as this engine numbers them: frequencies in kHz, symbol rates in
/// kSym/s, satellite positions in tenths of a degree east. Qam is numbered
/// per network: on satellites 2 for QPSK, 3 for 8PSK, 4 for 16APSK, 5 for
/// 32APSK; elsewhere the constellation size.
///
/// The satellites can also take real plans read from dvbv5 files
/// (`<selvane/sim/satellite_plans.hpp>`); the world is then rebuilt around
/// them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/model/channel.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/tuning.hpp"

namespace selvane::sim {

struct satellite_plan;

/// One stream of a service, as its PMT lists it.
struct world_stream {
  SelvaneEngine::EStreamTypes type;  ///< what the stream carries
  std::int8_t sub_type;              ///< the stream's m_SubType in the channel's stream list
  const char* language;  ///< ISO 639-2 code; CA entries: none
  std::int16_t page;      ///< subtitle composition page, teletext page, CA: EMM
  std::int16_t magazine;  ///< subtitle ancillary page, teletext magazine, CA: CA type
  std::int16_t pid;       ///< the stream's PID; CA: ECM PID
  std::uint32_t provider = 0;  ///< CA entries: the CA provider id
};

/// Whether a service is television or radio.
enum class service_kind {
  tv,    ///< a television service, with video
  radio  ///< a radio service, audio only
};

/// One service of a transponder, as its SDT and PMT describe it.
struct world_service {
  std::uint16_t sid;           ///< service id
  std::u16string name;         ///< service name
  std::u16string provider;     ///< provider name
  service_kind kind;           ///< television or radio
  bool scrambled;              ///< whether it needs a CAM
  bool avc;                    ///< H.264 video rather than MPEG-2
  std::uint16_t pmt_pid;       ///< PID of its PMT
  std::uint16_t video_pid;     ///< 0 for radio
  std::uint16_t pcr_pid;       ///< PID that carries its PCR
  std::uint16_t teletext_pid;  ///< 0 without teletext
  std::uint16_t ecm_pid;       ///< 0 when free to air
  std::int32_t channel_number;  ///< logical channel number the network gives it
  std::vector<world_stream> streams;  ///< its streams in PMT order
};

/// One transponder (or cable/terrestrial multiplex, or IPTV group).
struct world_transponder {
  SelvaneEngine::ETunerTypes network;  ///< which kind of device receives it
  std::int32_t position;               ///< satellites only; 0 elsewhere
  std::u16string name;                 ///< readable name of the multiplex
  std::int32_t frequency;              ///< kHz
  std::int32_t symbol_rate;            ///< kSym/s
  bool vertical;                       ///< satellites: vertical (or right) polarisation
  bool dvb_s2;                         ///< satellites: DVB-S2 rather than DVB-S
  SelvaneEngine::EFecValues fec;       ///< inner code rate
  std::uint32_t qam;                   ///< modulation, numbered per network (see the file's notes)
  std::uint16_t tid;                   ///< transport stream id
  std::uint16_t nid;                   ///< original network id
  std::u16string network_name;         ///< the network's name from its NIT
  std::uint32_t multicast_group;  ///< IPTV: first octet in bits 0-7
  std::int32_t port;              ///< IPTV: UDP port
  std::int32_t level;             ///< signal level, 0 to 100
  std::int32_t quality;           ///< signal quality, 0 to 100
  std::vector<world_service> services;  ///< the services it carries
};

/// One satellite the world's dish can see.
struct world_satellite {
  std::int32_t position;     ///< tenths of a degree east
  std::u16string name;       ///< readable name
  std::int32_t switch_port;  ///< input of the DiSEqC switch the dish for it is wired to
};

/// One simulated tuner device, as the engine enumerates it.
struct world_device {
  std::u16string name;       ///< the device's name
  std::u16string file_name;  ///< the file of its driver
  SelvaneEngine::ETunerTypes type;  ///< the network kind it tunes
  std::uint32_t sub_id;      ///< sub-identifier of the device within its driver library
  std::uint64_t dll_id;      ///< identifier of the driver library that serves it
  std::uint32_t caps;  ///< device_caps bits
  std::int32_t version;      ///< driver version
  std::int32_t api_version;  ///< driver API version
  bool have_osd2;            ///< the OSD2 flag its device record reports
  bool stream_source;        ///< what Device_IsStreamSource answers
  bool no_tuner;             ///< what Device_IsNoTuner answers
  bool have_filters;         ///< what Device_IsHaveFilters answers
  bool have_get_channels;    ///< what Device_IsHaveGetChannels answers
  bool positioner;           ///< whether it drives a dish positioner
};

/// Capability bits of the simulated devices, printed by Device_PrintCapsToList.
enum device_caps : std::uint32_t {
  cap_dvb_s2 = 1u << 0,               ///< DVB-S2
  cap_diseqc_10 = 1u << 1,            ///< DiSEqC 1.0
  cap_diseqc_11 = 1u << 2,            ///< DiSEqC 1.1
  cap_positioner = 1u << 3,           ///< DiSEqC 1.2 positioner
  cap_usals = 1u << 4,                ///< USALS
  cap_ci = 1u << 5,                   ///< common interface
  cap_hardware_pid_filter = 1u << 6,  ///< hardware PID filter
  cap_dvb_c = 1u << 7,                ///< DVB-C
  cap_dvb_t = 1u << 8,                ///< DVB-T
  cap_multicast = 1u << 9,            ///< IPTV multicast
};

/// The readable name of one capability bit, or null for a bit without one.
[[nodiscard]] const char16_t* capability_name(std::uint32_t bit);

/// The world's devices, in the engine's enumeration order.
[[nodiscard]] const std::vector<world_device>& world_devices();
/// The satellites the dish can see.
[[nodiscard]] const std::vector<world_satellite>& world_satellites();
/// Every transponder of every network.
[[nodiscard]] const std::vector<world_transponder>& world_transponders();

/// Rebuilds the world's transponders: each satellite with a plan here takes
/// its transponders from it, every other network its built-in plan; none
/// brings back the built-in world. References into world_transponders() from
/// before are no longer valid, so the engine must hold none (reset() first).
void set_satellite_plans(const std::vector<satellite_plan>& plans);

/// The device's place in world_devices().
[[nodiscard]] std::size_t device_index(const world_device& device);
/// The device's id as the engine's records carry it.
[[nodiscard]] ChListFormat::TDeviceID packed_id(const world_device& device);
/// The device's id as the library's objects hold it.
[[nodiscard]] SelvaneEngine::CDeviceID device_id(const world_device& device);

/// The service with this id on a transponder, or null.
[[nodiscard]] const world_service* find_service(const world_transponder& transponder, std::uint16_t sid);

/// The device with this id, or null.
[[nodiscard]] const world_device* find_device(const ChListFormat::TDeviceID& id);
/// The first device that tunes networks of `type`, or null.
[[nodiscard]] const world_device* find_device_of_type(SelvaneEngine::ETunerTypes type);
/// The satellite at `position` (tenths of a degree east), or null.
[[nodiscard]] const world_satellite* find_satellite(std::int32_t position);

/// The satellite on the first input of the DiSEqC switch, which a dish
/// without DiSEqC sees too: the one a tour of the world scans.
[[nodiscard]] const world_satellite& first_satellite();

/// What a player sets up to receive `satellite` with the world's satellite
/// tuner: a powered universal Ku-band LNB and a DiSEqC 1.0 switch at the
/// satellite's input; for a satellite on no input, the positioner.
[[nodiscard]] SelvaneEngine::CDiseqTreeItem dish_for(const world_satellite& satellite);

/// The transponder a tuner of kind `network` finds at `frequency` (within
/// 2 MHz; satellites: at `position` with that polarisation; IPTV: the
/// multicast group and port), or null.
[[nodiscard]] const world_transponder* find_transponder(SelvaneEngine::ETunerTypes network,
                                                        std::int32_t position, std::int32_t frequency,
                                                        bool vertical, std::uint32_t multicast_group,
                                                        std::int32_t port);

/// The transponder plan of one satellite (or, for position 0, of the cable,
/// terrestrial or IPTV network of `network`), as an application's tuning
/// tables hold it: what to hand to a scan.
[[nodiscard]] std::vector<SelvaneEngine::CTransponderInfo> transponder_plan(
    SelvaneEngine::ETunerTypes network, std::int32_t position);

/// The channel a scan with `device` through switch input `lnb` finds for
/// `service` on `transponder`.
[[nodiscard]] SelvaneEngine::CChannel make_channel(const world_transponder& transponder,
                                                   const world_service& service,
                                                   const SelvaneEngine::CDeviceID& device,
                                                   std::uint16_t lnb);

}  // namespace selvane::sim
