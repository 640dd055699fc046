// SPDX-License-Identifier: MIT
#include "bench/load_floor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "bench/floors.hpp"

namespace selvane::bench {

using ChListFormat::TChannelInfoStruct;
using SelvaneEngine::CChannel;

std::shared_ptr<CChannel> floor_channel(const TChannelInfoStruct& r) {
  auto channel = std::make_shared<CChannel>();
  CChannel& c = *channel;
  c.m_ID.read_fields(r);
  c.m_Caption = floor_text(r.Caption);
  c.m_ServiceLabel = floor_text(r.ServiceLabel);
  c.m_ProviderLabel = floor_text(r.ProviderLabel);
  c.m_NetworkName = floor_text(r.NetworkName);
  c.m_VideoPID = r.VideoPID;
  c.m_TeletextPID = r.TeletextPID;
  c.m_PCR_PID = r.PCR_PID;
  c.m_PMT_PID = r.PMT_PID;
  c.m_ECM_PID = r.ECM_PID;
  if (r.LngStreamCount > 0) {
    const std::size_t streams =
        std::min<std::size_t>(static_cast<std::size_t>(r.LngStreamCount), TChannelInfoStruct::stream_slots);
    c.m_LngStreams = std::make_shared<CChannel::LngStreamArray>(streams);
    for (std::size_t k = 0; k < streams; ++k) floor_stream(r.LngStreams[k], (*c.m_LngStreams)[k]);
  }
  c.m_CurrentAudio = r.CurrentAudio;
  c.m_CurrentSubtitle = r.CurrentSubtitle;
  c.m_ChannelMask = r.ChannelMask;
  c.m_SymbolRate = r.SymbolRate;
  c.m_Qam = r.Qam;
  c.m_IsVertPol = r.IsVertPol != 0;
  c.m_bIsDVB_S2 = r.bIsDVB_S2 != 0;
  c.m_FEC = static_cast<SelvaneEngine::EFecValues>(static_cast<std::int32_t>(r.FEC));
  c.m_Quality = r.Quality;
  c.m_Level = r.Level;
  c.m_ServiceStatus = r.ServiceStatus;
  c.m_ChannelNumber = r.ChannelNumber;
  c.m_IsCanUpdate = r.IsCanUpdate != 0;
  c.m_Ratio = r.Ratio;
  c.m_AdultChannel = r.AdultChannel != 0;
  c.m_bIsAvcVideo = r.bIsAvcVideo != 0;
  c.m_Port = r.Port;
  return channel;
}

namespace {

bool read_fully(int fd, void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    const ssize_t got = read(fd, out, count);
    if (got <= 0) return false;
    out += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::optional<ChFormat::ChannelList> floor_load_in_blocks(const std::filesystem::path& file) {
  constexpr std::size_t block_records = 512;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ChListFormat::TStorageFileHeader header{};
  std::optional<ChFormat::ChannelList> channels;
  if (read_fully(fd, &header, sizeof header) && lseek(fd, header.DataOffset, SEEK_SET) >= 0) {
    std::vector<TChannelInfoStruct> block(block_records);
    ChFormat::ChannelList list;
    list.reserve(header.RecordCount);
    bool whole = true;
    for (std::size_t done = 0; whole && done < header.RecordCount;) {
      const std::size_t records = std::min<std::size_t>(block_records, header.RecordCount - done);
      whole = read_fully(fd, block.data(), records * sizeof(TChannelInfoStruct));
      for (std::size_t i = 0; whole && i < records; ++i) list.push_back(floor_channel(block[i]));
      done += records;
    }
    if (whole) channels = std::move(list);
  }
  close(fd);
  return channels;
}

}  // namespace selvane::bench
