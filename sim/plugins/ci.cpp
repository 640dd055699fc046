// SPDX-License-Identifier: MIT
// The common interface of the simulated satellite tuner: a CAM in slot 0
// with a menu tree, lists, status texts and a PIN enquiry; slot 1 is empty.
//
// Answers follow the common interface's menu objects: 0 goes back (and
// leaves the main menu), 1 to n choose the entry of that number. An
// enquiry is answered with its text.

#include "sim/plugins/cam.hpp"
#include "sim/engine/functions.hpp"
#include "sim/engine/notifications.hpp"
#include "sim/engine/state.hpp"

namespace selvane::sim::functions {
namespace {

// Slot states as the engine reports them.
enum : std::int32_t { slot_empty = 0, slot_ok = 2 };

constexpr char16_t cam_name[] = u"Selvane CAM";

cam_menu screen(cam_screen which) {
  switch (which) {
    case cam_screen::card_info:
      return {false, u"Smart card information", u"Selvane Pay TV", u"Press BACK to return",
              {u"Card number: 0123 4567 8901", u"CA system: Conax (0x0B00)", u"Provider: 0x000B01",
               u"Card status: active"}};
    case cam_screen::subscriptions:
      return {false, u"Subscriptions", u"Valid entitlements", u"Press BACK to return",
              {u"Kinowelt Premium: until 2027-12-31", u"Donau Sport: until 2027-06-30",
               u"Alpen Kino: until 2027-03-31"}};
    case cam_screen::parental:
      return {true, u"Parental control", u"PIN accepted", u"Press BACK to return",
              {u"Maturity rating: 16", u"Lock adult channels: on", u"Change PIN"}};
    case cam_screen::version:
      return {false, u"Software version", cam_name, u"Press BACK to return",
              {u"Application: 3.14", u"Firmware: 2026-11", u"Host interface: EN 50221"}};
    default:
      return {true, cam_name, u"Main menu", u"Select an entry, BACK to leave",
              {u"Smart card information", u"Subscriptions", u"Parental control", u"Software version"}};
  }
}

void show(cam_screen which) {
  state().cam_shown = which;
  send_ci_menu(screen(which));
}

bool8 answer_main(std::int32_t answer) {
  switch (answer) {
    case 0: state().cam_shown = cam_screen::closed; return 1;
    case 1: show(cam_screen::card_info); return 1;
    case 2: show(cam_screen::subscriptions); return 1;
    case 3:
      // The parental menu sits behind the PIN: a hidden enquiry of 4 digits.
      state().cam_shown = cam_screen::pin_request;
      send_ci_input_request(cam_slot, true, 4);
      return 1;
    case 4: show(cam_screen::version); return 1;
    default: return 0;
  }
}

bool8 answer_pin(const char16_t* text) {
  if (text != nullptr && std::u16string_view(text) == cam_pin) {
    state().parental_unlocked = true;
    show(cam_screen::parental);
    return 1;
  }
  send_ci_status(cam_slot, slot_ok, text == nullptr ? u"PIN entry cancelled" : u"Wrong PIN");
  show(cam_screen::main);
  return 1;
}

bool usable() { return state().started && state().ci_enabled && (current_device().caps & cap_ci) != 0; }

}  // namespace

bool8 SELVANE_STDCALL Device_CI_IsEnabled() { return state().ci_enabled ? 1 : 0; }

void SELVANE_STDCALL Device_CI_Enable(bool8 enable) {
  state().ci_enabled = enable != 0;
  if (!state().ci_enabled) state().cam_shown = cam_screen::closed;
}

bool8 SELVANE_STDCALL Device_CI_OpenMenu(std::int32_t slot) {
  if (!usable()) return 0;
  if (slot == empty_slot) {
    send_ci_status(slot, slot_empty, u"No module in slot");
    return 0;
  }
  if (slot != cam_slot) return 0;
  send_ci_status(slot, slot_ok, std::u16string(cam_name) + u" ready");
  show(cam_screen::main);
  return 1;
}

void SELVANE_STDCALL Device_CI_CloseMenu(std::int32_t slot) {
  if (slot == cam_slot) state().cam_shown = cam_screen::closed;
}

bool8 SELVANE_STDCALL Device_CI_Answer(std::int32_t slot, std::int32_t answer, const char16_t* text) {
  if (!usable() || slot != cam_slot) return 0;
  switch (state().cam_shown) {
    case cam_screen::closed: return 0;
    case cam_screen::main: return answer_main(answer);
    case cam_screen::pin_request: return answer_pin(text);
    default:
      // Every list and sub-menu leads back to the main menu.
      show(cam_screen::main);
      return 1;
  }
}

}  // namespace selvane::sim::functions
