// SPDX-License-Identifier: MIT
#include "selvane/scan/scanner.hpp"

#include "selvane/boundary/binding.hpp"

namespace selvane::scan {

// One environment as the scanner and its copies hold it; none once one of
// them has closed it.
struct shared_environment {
  explicit shared_environment(engine::scan_environment* opened) : handle(opened) {}
  engine::scan_environment* handle;
};

}  // namespace selvane::scan

namespace SelvaneEngine {
namespace {

using ChListFormat::TChannelInfoStruct;
using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

using selvane::scan::shared_environment;

selvane::engine::scan_environment* handle_of(const std::shared_ptr<shared_environment>& environment) {
  return environment ? environment->handle : nullptr;
}

}  // namespace

void CScanner::LeaveEnvironment() {
  // Copies still scanning in it keep it open; closing it then is theirs.
  if (m_pEnvironment.use_count() == 1) DestroyEnvironment();
  m_pEnvironment.reset();
}

void CScanner::CreateEnvironment(const CDiseqTreeItem& diseq) {
  TDiseqTreeItem item{};
  diseq.ToEngineFormat(&item);
  LeaveEnvironment();
  // The results of an environment before are no part of this one's series,
  // and their array may be gone with it.
  m_pResultChannels = nullptr;
  m_ResultChannelCount = 0;
  m_LastResultChannelCount = 0;
  // The cell first, so that no failed allocation can lose an open handle.
  auto environment = std::make_shared<shared_environment>(nullptr);
  environment->handle = selvane::engine::api().Scanner_CreateEnvironment(
      nullptr, 0, &item, to_bool8(m_bExclusiveMode), to_bool8(m_bSingleServiceMode));
  m_pEnvironment = std::move(environment);
}

bool CScanner::ScanTrasponder(const CTransponderInfo& tr, std::vector<std::shared_ptr<CChannel>>& list) {
  TTransponderInfo4 transponder;
  tr.ToEngineFormat(&transponder);
  TChannelInfoStruct* results = m_pResultChannels;
  std::int32_t count = m_ResultChannelCount;
  if (!from_bool8(selvane::engine::api().Scanner_ScanTrasponder(
          handle_of(m_pEnvironment), m_bExclusiveMode ? &transponder : nullptr, &results, &count)))
    return false;
  m_pResultChannels = results;
  m_ResultChannelCount = count;
  // An engine that reports records but hands over no array has nothing to
  // read; what it reports later is delivered from the same place.
  if (m_pResultChannels == nullptr) return true;
  while (m_LastResultChannelCount < m_ResultChannelCount) {
    list.push_back(std::make_shared<CChannel>(&m_pResultChannels[m_LastResultChannelCount]));
    ++m_LastResultChannelCount;
  }
  return true;
}

bool CScanner::UpdateChannel(const CChannel& channel, CChannel& new_channel) {
  // The environment's only channel; it must outlive the environment.
  TChannelInfoStruct known;
  channel.ToEngineFormat(&known);
  TDiseqTreeItem dish{};
  dish.Position = known.SatPosition;
  dish.Lnb.DiseqPort = static_cast<std::uint8_t>(known.LNB & 0xFF);
  dish.DeviceID = known.DevID;

  LeaveEnvironment();
  auto& api = selvane::engine::api();
  // Never shared: no copy can be made of the scanner within the call.
  selvane::engine::scan_environment* const environment = api.Scanner_CreateEnvironment(
      &known, 1, &dish, to_bool8(m_bExclusiveMode), to_bool8(m_bSingleServiceMode));
  TChannelInfoStruct* results = nullptr;
  std::int32_t count = 1;
  const bool scanned = from_bool8(api.Scanner_ScanTrasponder(environment, nullptr, &results, &count));
  // Success without a record leaves nothing to update the channel with,
  // and is reported as no update rather than as one.
  const bool updated = scanned && results != nullptr && count >= 1;
  if (updated) new_channel.FromEngineFormat(results);
  if (environment != nullptr) api.Scanner_DestroyEnvironment(environment);
  return updated;
}

void CScanner::DestroyEnvironment() {
  if (handle_of(m_pEnvironment) == nullptr) return;
  selvane::engine::api().Scanner_DestroyEnvironment(m_pEnvironment->handle);
  m_pEnvironment->handle = nullptr;
}

void CScanner::Terminate() const { selvane::engine::api().Scanner_Terminated(); }

void CScanner::StopProccessesBeforScanner() { selvane::engine::api().Scanner_StopProccessesBeforScanner(); }

std::shared_ptr<CChannel> CScanner::GetPlayTimePmtParserCurrentChannelInfo() {
  TChannelInfoStruct record{};
  record.Length = sizeof(TChannelInfoStruct);
  if (!from_bool8(selvane::engine::api().Scanner_PlayTimePmtParser_GetChannel(&record))) return nullptr;
  return std::make_shared<CChannel>(&record);
}

bool CScanner::UpdateCurrentChannelFromPlayTimePmtTable() {
  return from_bool8(selvane::engine::api().Scanner_PlayTimePmtParser_UpdateCurrentChannel());
}

}  // namespace SelvaneEngine
