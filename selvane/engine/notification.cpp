#include "selvane/engine/notification.hpp"

namespace SelvaneEngine {

std::int32_t SELVANE_STDCALL CmdCallBackProc(std::uint32_t Msg, WPARAM wParam, LPARAM lParam) {
  // No message is decoded yet; every code gets the neutral answer.
  (void)Msg;
  (void)wParam;
  (void)lParam;
  return 0;
}

}  // namespace SelvaneEngine
