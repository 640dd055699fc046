// SPDX-License-Identifier: MIT
#include "selvane/model/channel_id.hpp"

#include <limits>
#include <string_view>

#include "selvane/core/number_text.hpp"

namespace SelvaneEngine {
namespace {

// Compares channel identities and converts them to and from one line of text. CompareID takes the
// fields in a fixed order and lets the first difference that counts decide. GetAsString and
// PutFromString must agree on the element order, the commas, the braces and the " dev " separator,
// because the parser knows elements by position alone. Parsing finds those marks, splits the two
// groups between them and then reads range-checked numbers.
std::int32_t difference(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b);
}

// The exact difference, kept inside 32 bits so its sign still orders.
std::int32_t saturated_difference(std::int32_t a, std::int32_t b) {
  // Widened first, since 2000000000 minus -2000000000 does not fit 32 bits; the result is then
  // held at 2147483647 and stays positive.
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  if (d > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (d < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(d);
}

// Splits at every comma; `count` says how many parts there were and
// `parts` holds the first `capacity` of them.
template <std::size_t Capacity>
std::size_t split(std::u16string_view text, std::u16string_view (&parts)[Capacity]) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(u',', start);
    const std::u16string_view part =
        text.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start);
    // Parts beyond the capacity are counted but not stored, so a caller can tell too many from
    // just enough. Empty text counts as one empty part, and "1,2," as three.
    if (count < Capacity) parts[count] = part;
    ++count;
    if (comma == std::u16string_view::npos) return count;
    start = comma + 1;
  }
}

template <class T>
bool parse_into(std::u16string_view text, T& field) {
  const auto value = selvane::parse_decimal(text, std::numeric_limits<T>::min(),
                                            std::numeric_limits<T>::max());
  // A failed parse still overwrites the field with 0, which matters to callers that pass a member
  // directly.
  field = value ? static_cast<T>(*value) : T{0};
  return value.has_value();
}

}  // namespace

std::int32_t CChannelID::CompareID(const CChannelID& id) const {
  if (m_TID != id.m_TID) return difference(m_TID, id.m_TID);
  if (m_SID != id.m_SID) return difference(m_SID, id.m_SID);
  if (m_NID != id.m_NID) return difference(m_NID, id.m_NID);
  if (m_SatPosition != id.m_SatPosition) return difference(m_SatPosition, id.m_SatPosition);
  if (const std::int32_t device = m_DevID.Compare2(id.m_DevID); device != 0) return device;
  // A zero frequency on either side matches any other. Frequencies 11000000 and 11000900 are 900
  // apart, so they count as equal and the LNB is compared next.
  if (m_Frequency != 0 && id.m_Frequency != 0) {
    const std::int64_t apart = static_cast<std::int64_t>(m_Frequency) - id.m_Frequency;
    if (apart > 1000 || apart < -1000) return saturated_difference(m_Frequency, id.m_Frequency);
  }
  if (m_LNB != id.m_LNB) return difference(m_LNB, id.m_LNB);
  if (m_DevID.m_Type == ETunerTypes::IPTV && m_MulticastGroup.m_Value != id.m_MulticastGroup.m_Value)
    return static_cast<std::int32_t>(m_MulticastGroup.m_Value - id.m_MulticastGroup.m_Value);
  return 0;
}

std::u16string CChannelID::GetAsString() const {
  using selvane::append_decimal;
  std::u16string text;
  text.reserve(64);
  text.push_back(u'{');
  append_decimal(text, m_TID);
  text.push_back(u',');
  append_decimal(text, m_SID);
  text.push_back(u',');
  append_decimal(text, m_SatPosition);
  text.push_back(u',');
  append_decimal(text, m_LNB);
  text.push_back(u',');
  append_decimal(text, m_NID);
  text.push_back(u',');
  append_decimal(text, m_Frequency);
  text.append(u" dev ");
  // Written as unsigned; PutFromString casts back through a signed 32-bit value, so a negative
  // type would survive too.
  append_decimal(text, static_cast<std::uint32_t>(m_DevID.m_Type));
  text.push_back(u',');
  append_decimal(text, m_DevID.m_SubID);
  text.push_back(u',');
  // The 64-bit id is written as two numbers, low half first: 0x0000000200000005 becomes "5,2".
  append_decimal(text, static_cast<std::uint32_t>(m_DevID.m_DllID));
  text.push_back(u',');
  append_decimal(text, static_cast<std::uint32_t>(m_DevID.m_DllID >> 32));
  text.push_back(u',');
  append_decimal(text, m_MulticastGroup.m_Value);
  text.push_back(u'}');
  return text;
}

bool CChannelID::PutFromString(const selvane::Text& line) {
  if (!line) return false;
  const std::u16string_view text = *line;
  constexpr std::u16string_view separator = u" dev ";
  const std::size_t open = text.find(u'{');
  const std::size_t close = text.find(u'}');
  const std::size_t dev = text.find(separator);
  // With the marks in this order neither substr length below can wrap. Text before the brace and
  // after the closing one is ignored.
  if (open == std::u16string_view::npos || dev == std::u16string_view::npos || dev < open ||
      close == std::u16string_view::npos || close < dev)
    return false;

  std::u16string_view first[6];
  if (split(text.substr(open + 1, dev - open - 1), first) != 6) return false;
  // Parsing goes straight into the members and stops at the first failure, so the order of these
  // calls decides which fields have already changed.
  if (!parse_into(first[0], m_TID) || !parse_into(first[1], m_SID) ||
      !parse_into(first[2], m_SatPosition) || !parse_into(first[3], m_LNB) ||
      !parse_into(first[4], m_NID) || !parse_into(first[5], m_Frequency))
    return false;

  const std::size_t device_start = dev + separator.size();
  std::u16string_view second[5];
  const std::size_t device_count = split(text.substr(device_start, close - device_start), second);
  // Four elements are enough, which accepts a line without a multicast group; elements after the
  // fifth are ignored.
  if (device_count < 4) return false;
  std::uint32_t type = 0;
  std::uint32_t sub_id = 0;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (!parse_into(second[0], type) || !parse_into(second[1], sub_id) || !parse_into(second[2], low) ||
      !parse_into(second[3], high))
    return false;
  std::uint32_t multicast = 0;
  // A fifth element that does not parse counts as 0 and does not reject the line.
  if (device_count >= 5 && !parse_into(second[4], multicast)) multicast = 0;

  m_DevID.m_Type = static_cast<ETunerTypes>(static_cast<std::int32_t>(type));
  m_DevID.m_SubID = sub_id;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. Low
  // 5 and high 2 give 0x0000000200000005 again.
  m_DevID.m_DllID = (static_cast<std::uint64_t>(high) << 32) | low;
  m_MulticastGroup.m_Value = multicast;
  return true;
}

}  // namespace SelvaneEngine
