// SPDX-License-Identifier: MIT
#pragma once

// Subscriptions to the library's static events that end with the test.

#include <utility>

#include "selvane/core/event.hpp"

namespace selvane::testing {

template <class Event>
class ScopedSubscription {
 public:
  template <class Handler>
  ScopedSubscription(Event& event, Handler&& handler)
      : event_(event), subscription_(event.subscribe(std::forward<Handler>(handler))) {}
  ~ScopedSubscription() { event_.unsubscribe(subscription_); }
  ScopedSubscription(const ScopedSubscription&) = delete;
  ScopedSubscription& operator=(const ScopedSubscription&) = delete;

 private:
  Event& event_;
  Subscription subscription_;
};

}  // namespace selvane::testing
