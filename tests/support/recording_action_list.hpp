// SPDX-License-Identifier: MIT
#pragma once

// An action list for tests that keeps the command lines it is asked to run.

#include <functional>
#include <string>
#include <vector>

#include "selvane/engine/engine.hpp"

namespace selvane::testing {

class RecordingActionList : public SelvaneEngine::IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 0; }
  std::shared_ptr<SelvaneEngine::CActionListInfoItem> GetItems(std::int32_t) override { return nullptr; }
  std::int32_t SendRemoteControlKey(const Text&) override { return 0; }
  std::int32_t ExecCmdLine(const Text& command_line) override {
    commands.push_back(command_line.value_or(u"<none>"));
    if (on_command) on_command(commands.back());
    return 1;
  }

  std::vector<std::u16string> commands;
  // Runs after a command is kept.
  std::function<void(const std::u16string&)> on_command;
};

}  // namespace selvane::testing
