// SPDX-License-Identifier: MIT
#include "selvane/model/ip.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace SelvaneEngine {
namespace {

TEST(Ip, IpFromString) {
  const struct {
    selvane::Text text;
    bool parses;
    const char16_t* dotted;  // the value afterwards
  } cases[] = {
      {u"192.168.1.10", true, u"192.168.1.10"},
      {u"300.1.1.1", true, u"44.1.1.1"},  // an octet keeps the low 8 bits
      {u" 10 . 0 .0. 1 ", true, u"10.0.0.1"},
      {u"1.2.3.4.5", true, u"1.2.3.4"},   // nothing after the fourth "." is read
      {u"1.2.3.4.x", true, u"1.2.3.4"},
      {u"1.2.3.4x", false, u"9.9.9.9"},
      {u"1,2", false, u"9.9.9.9"},
      {u"1.2.3", false, u"9.9.9.9"},  // fewer than four octets
      {u"", false, u"9.9.9.9"},
      {std::nullopt, false, u"9.9.9.9"},
      // A character is classified by its low 8 bits: U+0131 reads as "1".
      {std::u16string{u'\u0131', u'.', u'2', u'.', u'3', u'.', u'4'}, true, u"1.2.3.4"},
  };
  for (const auto& c : cases) {
    CIP ip;
    ip.m_Value = 0x09090909;
    EXPECT_EQ(ip.IpFromString(c.text), c.parses) << (c.text ? std::string(c.text->begin(), c.text->end()) : "none");
    EXPECT_EQ(ip.IpToString(), c.dotted);
  }
}

TEST(Ip, BytesStandInDottedOrder) {
  CIP ip;
  ASSERT_TRUE(ip.IpFromString(u"239.1.2.3"));
  EXPECT_EQ(ip.m_Value, 0x030201EFu);
  std::uint8_t bytes[4] = {};
  ip.ToBytes(bytes);
  EXPECT_EQ(bytes[0], 239);
  EXPECT_EQ(bytes[3], 3);
  CIP back;
  back.FromBytes(bytes);
  EXPECT_EQ(back, ip);
}

}  // namespace
}  // namespace SelvaneEngine
