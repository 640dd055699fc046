// SPDX-License-Identifier: MIT
#include "sim/world/schedule.hpp"

#include <iterator>

#include "selvane/core/date_time.hpp"
#include "sim/world/reception.hpp"

namespace selvane::sim {
namespace {

// Builds the fixed programme schedule of a service and formats its entries as text. Times are
// ticks of 100 ns throughout, and this constant ties both halves together: schedule() multiplies
// by it and clock_time() divides by it. A channel record is matched to its service separately,
// through the world's transponders.
constexpr std::int64_t minute = 60LL * 10'000'000;

const char16_t* const tv_titles[] = {
    u"Morning news", u"Weather", u"Documentary", u"Cooking", u"Quiz show", u"Film",
    u"Sports round-up", u"Children's hour", u"Travel", u"Evening news", u"Late show", u"Night music",
};
constexpr int tv_programmes = 24;  // half an hour each: twelve hours

const char16_t* const radio_titles[] = {
    u"Breakfast show", u"News and weather", u"Classics", u"Lunchtime mix", u"Afternoon request",
    u"Drive time", u"Evening concert", u"Jazz hour", u"Late night talk", u"Charts", u"Folk session",
    u"Night music",
};
constexpr int radio_programmes = 12;  // an hour each

// Subtracting filetime_origin moves the tick count from DateTime's own origin to 1601, where a
// FILETIME starts.
std::int64_t first_start() {
  const DateTime first = DateTime::from_civil(CivilTime{2026, 12, 22, 6, 0, 0, 0}, DateTimeKind::Utc);
  return (first.ticks() - DateTime::filetime_origin).count();
}

std::u16string two_digits(std::int64_t n) {
  return {static_cast<char16_t>(u'0' + n / 10 % 10), static_cast<char16_t>(u'0' + n % 10)};
}

// "hh:mm" of a FILETIME, UTC.
std::u16string clock_time(std::int64_t filetime) {
  // Whole days fall away because FILETIME counts from a midnight: 18:30 leaves 1110 minutes, which
  // split into 1110 / 60 = 18 and 1110 % 60 = 30.
  const std::int64_t minutes_of_day = filetime / minute % (24 * 60);
  return two_digits(minutes_of_day / 60) + u":" + two_digits(minutes_of_day % 60);
}

}  // namespace

std::vector<scheduled_programme> schedule(const world_service& service) {
  const bool tv = service.kind == service_kind::tv;
  const int count = tv ? tv_programmes : radio_programmes;
  const std::int64_t length = (tv ? 30 : 60) * minute;
  std::vector<scheduled_programme> programmes;
  programmes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The twelve TV titles run twice over 24 programmes: i = 12, at 12:00, is "Morning news"
    // again.
    const std::u16string title =
        tv ? tv_titles[i % std::size(tv_titles)] : radio_titles[i % std::size(radio_titles)];
    programmes.push_back({first_start() + i * length, length, title, title + u" on " + service.name + u"."});
  }
  return programmes;
}

const world_service* world_service_of(const ChListFormat::TChannelInfoStruct& channel) {
  const world_device* device = device_of(channel.DevID);
  if (device == nullptr) return nullptr;
  // Looks in the world directly rather than through receive(), so a disabled device or a dish
  // turned elsewhere makes no difference, and the dish is not moved.
  const world_transponder* tr = find_transponder(device->type, channel.SatPosition, channel.Frequency,
                                                 channel.IsVertPol != 0, channel.MulticastGroup, channel.Port);
  return tr != nullptr ? find_service(*tr, channel.SID) : nullptr;
}

std::u16string epg_line(const scheduled_programme& programme) {
  return clock_time(programme.start) + u"-" + clock_time(programme.start + programme.duration) + u" " +
         programme.title + u" - " + programme.description;
}

}  // namespace selvane::sim
