// SPDX-License-Identifier: MIT
// The notification callback with any message code, arguments and payload.
// The payload lies at the start of a large zero-filled buffer, as a record
// in the engine's memory would; the first bytes choose the message, which
// argument points at the buffer and the other argument's value.

#include <cstring>
#include <memory>
#include <vector>

#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"

namespace {

using namespace SelvaneEngine;

class ActionList : public IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 2; }
  std::shared_ptr<CActionListInfoItem> GetItems(std::int32_t index) override {
    if (index != 0) return nullptr;
    auto item = std::make_shared<CActionListInfoItem>();
    item->m_Caption = std::u16string(300, u'c');
    item->m_Command = u"cmd \u0100";
    item->m_ParamHint = std::u16string(300, u'h');
    return item;
  }
  std::int32_t SendRemoteControlKey(const selvane::Text& key) override { return key ? 1 : 0; }
  std::int32_t ExecCmdLine(const selvane::Text& line) override { return line ? static_cast<std::int32_t>(line->size()) : 0; }
};

// Every event has a subscriber, so every payload is built.
bool subscribe_everything() {
  Engine::OnAfterChannelChange.subscribe([](std::shared_ptr<CChannel> ch) { if (ch) (void)ch->GetAudioPid(); });
  Engine::OnAfterRenderInit.subscribe([] {});
  Engine::OnAfterGraphCreate.subscribe([] {});
  Engine::OnEpgLineUpdate.subscribe([](bool, bool) {});
  Engine::OnUpdateMuteAndVolume.subscribe([](const void*, const void*) {});
  Engine::OnRecordStatusUpdate.subscribe([](bool) {});
  Engine::OnReceiveBitmapSubtitle.subscribe([](const selvane::Bitmap& b, const selvane::Rectangle&, bool) {
    if (b.pixels.size() != static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height)) __builtin_trap();
  });
  Engine::OnReceiveStringSubtitle.subscribe([](const selvane::Text&, const selvane::Text&, const selvane::Text&) {});
  Engine::OnHideSubtitle.subscribe([] {});
  Engine::OnGetChannelList.subscribe([](ESubListType) {
    std::vector<std::shared_ptr<CChannel>> list;
    for (int i = 0; i < 3; ++i) list.push_back(std::make_shared<CChannel>());
    return std::optional(list);
  });
  Engine::OnReceiveChannelList.subscribe([](const std::vector<std::shared_ptr<CChannel>>&) {});
  Engine::OnChannelChange.subscribe([](const CChannelID&) { return true; });
  Engine::OnPlayTimePmtParserChannelUpdate.subscribe([] {});
  CI::OnUpdateMenu.subscribe([](std::shared_ptr<CIMenu> menu) {
    if (menu && menu->m_Items.size() > 50) __builtin_trap();
  });
  CI::OnStatusText.subscribe([](std::int32_t, ECamSlotStatus, const std::u16string&) {});
  CI::OnRequestInput.subscribe([](std::int32_t, bool, std::int32_t) {});
  Modules::OnTeletextPageUpdated.subscribe([](std::int32_t, std::int32_t, std::int32_t) {});
  OSD::OnHideWindow.subscribe([](std::int64_t) {});
  Engine::SetActionListInfo(std::make_shared<ActionList>());
  return true;
}

constexpr std::uint32_t codes[] = {1134, 1152, 1153, 1154, 1156, 1157, 1159, 1161, 1162, 1168,
                                   1171, 1173, 1174, 1175, 1176, 1177, 1178, 1179, 1180, 1181};

std::uint32_t read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Where the engine puts a record's address for each message: in wParam, in
// lParam, or nowhere. The engine always hands over memory it owns there (or
// 0), so the harness does too.
enum class carries { nothing, wparam, lparam, list_request };

carries payload_of(std::uint32_t message) {
  switch (message) {
    case 1153: case 1156: case 1157: case 1174: case 1175: case 1178: case 1179: case 1180:
      return carries::wparam;
    case 1161: return carries::lparam;
    case 1162: return carries::list_request;
    default: return carries::nothing;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool subscribed = subscribe_everything();
  (void)subscribed;
  if (size < 10) return 0;
  // Byte 0: the message (one of the table's, or any other 32-bit code when
  // high); byte 1: bit 0 set for a null record address; bytes 2-5 and 6-9:
  // the values of the arguments that carry no address.
  std::uint32_t message = codes[data[0] % std::size(codes)];
  if (data[0] >= 200) {
    message = read32(data + 2) ^ read32(data + 6);
    if (payload_of(message) != carries::nothing) return 0;
  }
  const bool null_record = (data[1] & 1) != 0;
  const std::uint32_t first = read32(data + 2);
  const std::uint32_t second = read32(data + 6);
  // Room for the largest payload: a CI menu, or a few channel records that
  // a list request writes; the zeros past the input end every sequence.
  static std::vector<std::uint8_t> payload(64 * 1024);
  std::memset(payload.data(), 0, payload.size());
  const std::size_t taken = size - 10 < payload.size() - 4096 ? size - 10 : payload.size() - 4096;
  std::memcpy(payload.data(), data + 10, taken);
  const auto address = null_record ? std::uintptr_t{0} : reinterpret_cast<std::uintptr_t>(payload.data());
  WPARAM wparam = static_cast<WPARAM>(first);
  LPARAM lparam = static_cast<LPARAM>(static_cast<std::int32_t>(second));
  switch (payload_of(message)) {
    case carries::wparam: wparam = static_cast<WPARAM>(address); break;
    case carries::lparam: lparam = static_cast<LPARAM>(address); break;
    case carries::list_request:
      // A count request names the kind in lParam; a fetch names it in
      // wParam and gives the buffer in lParam.
      if (first != 0) lparam = static_cast<LPARAM>(address);
      break;
    case carries::nothing: break;
  }
  (void)CmdCallBackProc(message, wparam, lparam);
  return 0;
}
