// SPDX-License-Identifier: MIT
#include "selvane/plugins/osd.hpp"

#include "selvane/boundary/binding.hpp"
#include "selvane/platform/bitmap.hpp"
#include "selvane/platform/gdi_objects.hpp"

namespace SelvaneEngine {
namespace {

using selvane::packed::to_bool8;

// The engine's window handle in an id: its low 32 bits.
std::uint32_t window_of(std::int64_t id) { return static_cast<std::uint32_t>(id); }

}  // namespace

std::int64_t OSD::Create(const OSDWindowParams& params) {
  TOSDWindowParams description{};
  TCreateOSDWindowParams creation{};
  description.bFlag = 1;
  description.Transparency = params.m_Transparency;
  description.Rect = RECT{params.Left, params.Top, params.Right, params.Bottom};
  description.TransparencyColor = params.m_TransparencyColor.argb & 0x00FFFFFFu;
  description.Name.write(params.Name);
  description.Name2.write(params.Name);
  creation.ID = params.m_ID;
  creation.bRadioMode = to_bool8(params.bRadioMode);
  creation.bAutoHide = to_bool8(params.bAutoHide);
  // Widened without sign: a handle above 2^31 stays a positive id.
  return static_cast<std::int64_t>(selvane::engine::api().OSD_AddWindow(&creation, &description));
}

void OSD::Draw(std::int64_t id, const selvane::Bitmap& gr) {
  // Made before the engine is called, so that a bitmap Windows cannot hold
  // leaves the window as it was. Released in reverse: the selection ends,
  // then the DC and the bitmap go.
  const selvane::platform::owned_bitmap bitmap(selvane::platform::bitmap_to_handle(gr));
  if (bitmap.get() == nullptr) return;
  const selvane::platform::memory_dc dc;
  if (dc.get() == nullptr) return;
  const selvane::platform::object_selection selection(dc.get(), bitmap.get());
  if (!selection) return;
  const auto& api = selvane::engine::api();
  const std::uint32_t window = window_of(id);
  api.OSD_Canvas_BeginDraw(window);
  // The engine's answer is not used.
  (void)api.OSD_Canvas_BitBlt(window, 0, 0, gr.width, gr.height, dc.get(), 0, 0, SRCCOPY);
  api.OSD_Canvas_EndDraw(window);
}

void OSD::Show(std::int64_t id, bool visible) {
  if (visible) {
    selvane::engine::api().OSD_Window_Show(window_of(id));
  } else {
    selvane::engine::api().OSD_Window_Hide(window_of(id));
  }
}

void OSD::Destroy(std::int64_t id) {
  selvane::engine::api().OSD_Window_Hide(window_of(id));
  selvane::engine::api().OSD_DeleteWindow(window_of(id));
}

void OSD::SetSettings(bool enable, std::int32_t autoHideTime) {
  selvane::engine::api().OSD_SetSettings(to_bool8(enable), autoHideTime);
}

std::int32_t OSD::GetMaxWindowCount() { return selvane::engine::api().OSD_Canvas_GetMaxWindowCount(); }

}  // namespace SelvaneEngine
