// SPDX-License-Identifier: MIT
#include "selvane/model/language_id.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/fake_engine.hpp"

namespace SelvaneEngine {
namespace {

using selvane::testing::FakeEngine;

// Checks a language code held as three characters in the low bytes of an integer, and the lookups
// between codes, names and the engine's list. The helper loads a code from four characters; the
// literal's own terminator makes the fifth array element. The lookup tests set lambdas on a fake
// engine before they call, and these give the ordinary answers as well as the extreme ones:
// unknown names, a buffer without a terminator, and counts outside the room given.
CLanguageID code(const char (&bytes)[5]) {
  CLanguageID id;
  id.FromPChar(bytes);
  return id;
}

TEST(LanguageId, KeepsTheLow24BitsAsAZeroTerminatedCode) {
  const CLanguageID deu = code("deuX");
  // The first character sits lowest: 'd', 'e', 'u' are 0x64, 0x65, 0x75, and the fourth character,
  // X, is dropped.
  EXPECT_EQ(deu.GetAsUInt(), 0x756564u);
  char out[4];
  deu.GetAsPChar(out);
  EXPECT_EQ(std::memcmp(out, "deu\0", 4), 0);
  EXPECT_EQ(deu.GetLanguageID(), u"deu");
  EXPECT_EQ(code("e\0\0\0").GetLanguageID(), u"e");

  const CLanguageID empty;
  EXPECT_EQ(empty.GetLanguageID(), u"");
  EXPECT_TRUE(empty.Compare(CLanguageID()));
  EXPECT_FALSE(deu.Compare(empty));
}

TEST(LanguageId, GetLanguageAsksTheEngineOrGivesTheDefault) {
  FakeEngine fake;
  fake.Text_ISO639_FindLanguageByID = [](const char* c, char16_t* name, std::int32_t capacity) {
    EXPECT_EQ(capacity, 100);
    if (std::strcmp(c, "deu") != 0) return 0;
    // sizeof counts bytes and includes the terminator, so 14 bytes are copied for six letters.
    std::memcpy(name, u"German", sizeof u"German");
    return 1;
  };
  EXPECT_EQ(code("deu\0").GetLanguage(u"?"), u"German");
  EXPECT_EQ(code("xyz\0").GetLanguage(u"unknown"), u"unknown");
  EXPECT_EQ(code("xyz\0").GetLanguage(std::nullopt), std::nullopt);
}

TEST(LanguageId, GetLanguageReadsNoFurtherThanTheBuffer) {
  FakeEngine fake;
  fake.Text_ISO639_FindLanguageByID = [](const char*, char16_t* name, std::int32_t capacity) {
    for (std::int32_t i = 0; i < capacity; ++i) name[i] = u'n';  // no terminator
    return 1;
  };
  // With no terminator in the buffer, the length of 100 can come from the capacity alone.
  EXPECT_EQ(code("deu\0").GetLanguage(u"?"), std::u16string(100, u'n'));
}

TEST(LanguageId, SetByLanguage) {
  FakeEngine fake;
  fake.Text_ISO639_FindIdByLanguage = [](const char16_t* name, char* out) {
    // The null test has to come first, because building a std::u16string from a null pointer is
    // undefined.
    if (name == nullptr || std::u16string(name) != u"French") return 0;
    std::memcpy(out, "fraZ", 4);  // the fourth byte is dropped
    return 1;
  };
  CLanguageID id = code("deu\0");
  EXPECT_FALSE(id.SetByLanguage(u"Klingon"));
  EXPECT_FALSE(id.SetByLanguage(std::nullopt));
  // Both failed lookups left the earlier code in place.
  EXPECT_EQ(id.GetLanguageID(), u"deu");
  EXPECT_TRUE(id.SetByLanguage(u"French"));
  EXPECT_EQ(id.GetAsUInt(), 0x617266u);
}

TEST(LanguageId, GetListReadsAtMostTheRoomItGave) {
  FakeEngine fake;
  std::int32_t answer = 0;
  // Capturing by reference lets each row below change the returned count without setting a new
  // lambda. The slots are filled whatever the count, so the list's length depends on how the count
  // is treated.
  fake.Text_ISO639_GetList = [&](TStringItem* items, std::int32_t capacity) {
    EXPECT_EQ(capacity, 600);
    for (std::int32_t i = 0; i < capacity; ++i) items[i].Text.write(i == 0 ? u"English" : u"x");
    return answer;
  };
  const struct {
    std::int32_t count;
    std::size_t listed;
  } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {600, 600}, {100000, 600}};
  // A count of -5 lists nothing, and 100000 is cut to the 600 slots that were passed.
  for (const auto& c : cases) {
    answer = c.count;
    const auto list = CLanguageID::GetList();
    EXPECT_EQ(list.size(), c.listed) << c.count;
    if (!list.empty()) {
      EXPECT_EQ(list.front(), u"English");
    }
  }
}

}  // namespace
}  // namespace SelvaneEngine
