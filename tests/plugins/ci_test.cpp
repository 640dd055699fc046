// SPDX-License-Identifier: MIT
#include "selvane/plugins/ci.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::FakeEngine;

TEST(CI, AnswersOfTheEnginePassThrough) {
  FakeEngine fake;
  // 2 is there because any nonzero byte counts as true, not just 1.
  for (const std::uint8_t answer : {0, 1, 2}) {
    fake.Device_CI_IsEnabled = [&] { return answer; };
    fake.Device_CI_OpenMenu = [&](std::int32_t) { return answer; };
    fake.Device_CI_Answer = [&](std::int32_t, std::int32_t, const char16_t*) { return answer; };
    EXPECT_EQ(CI::IsCiEnabled(), answer != 0) << int{answer};
    EXPECT_EQ(CI::OpenMenu(1), answer != 0) << int{answer};
    EXPECT_EQ(CI::Answer(1, 0, u"x"), answer != 0) << int{answer};
  }
}

TEST(CI, SlotsChoicesAndSwitchesReachTheEngineUnchanged) {
  FakeEngine fake;
  // Kept as int, not bool, so that the exact byte is compared and a true sent as anything but 1
  // shows.
  std::vector<int> enabled;
  std::vector<std::int32_t> opened, closed;
  fake.Device_CI_Enable = [&](std::uint8_t enable) { enabled.push_back(enable); };
  fake.Device_CI_OpenMenu = [&](std::int32_t slot) { opened.push_back(slot); return std::uint8_t{1}; };
  fake.Device_CI_CloseMenu = [&](std::int32_t slot) { closed.push_back(slot); };

  CI::EnableCI(true);
  CI::EnableCI(false);
  // A negative slot goes through as it is; CI applies no range check of its own.
  CI::OpenMenu(-7);
  CI::CloseMenu(3);

  EXPECT_EQ(enabled, (std::vector<int>{1, 0}));
  EXPECT_EQ(opened, (std::vector<std::int32_t>{-7}));
  EXPECT_EQ(closed, (std::vector<std::int32_t>{3}));
}

TEST(CI, AnswerPassesTheTextOrANullPointer) {
  FakeEngine fake;
  struct seen {
    std::int32_t slot, imenu;
    std::optional<std::u16string> text;
  };
  std::vector<seen> answers;
  fake.Device_CI_Answer = [&](std::int32_t slot, std::int32_t imenu, const char16_t* text) {
    // Copies the text during the call, so the comparisons below don't depend on how long the
    // pointer stays valid, and keeps null apart from an empty text.
    answers.push_back({slot, imenu, text ? std::optional<std::u16string>(text) : std::nullopt});
    return std::uint8_t{1};
  };

  EXPECT_TRUE(CI::Answer(2, 5, u"1234"));
  EXPECT_TRUE(CI::Answer(0, -1, std::u16string()));
  EXPECT_TRUE(CI::Answer(1, 3, std::nullopt));

  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].slot, 2);
  EXPECT_EQ(answers[0].imenu, 5);
  EXPECT_EQ(answers[0].text, u"1234");
  EXPECT_EQ(answers[1].imenu, -1);
  EXPECT_EQ(answers[1].text, u"");  // the empty text is a text
  EXPECT_EQ(answers[2].slot, 1);
  EXPECT_EQ(answers[2].text, std::nullopt);  // none: a null pointer
}

}  // namespace
}  // namespace SelvaneEngine
