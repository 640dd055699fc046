// SPDX-License-Identifier: MIT
#include "selvane/core/event.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace selvane {
namespace {

TEST(Event, SubscribersRunInOrderAndUnsubscribeRemovesOne) {
  Event<void(int)> event;
  std::vector<std::string> log;
  const auto first = event.subscribe([&](int v) { log.push_back(std::string("a").append(std::to_string(v))); });
  event.subscribe([&](int v) { log.push_back(std::string("b").append(std::to_string(v))); });
  event.raise(1);
  EXPECT_TRUE(event.unsubscribe(first));
  // A subscription that is already removed answers false and leaves the other subscriber in place.
  EXPECT_FALSE(event.unsubscribe(first));
  event.raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(Event, ResultIsTheLastAnswerOrNone) {
  Event<int(int)> event;
  EXPECT_FALSE(event.has_subscribers());
  EXPECT_EQ(event.raise(1), std::nullopt);
  event.subscribe([](int v) { return v + 1; });
  event.subscribe([](int v) { return v * 10; });
  EXPECT_TRUE(event.has_subscribers());
  // With 3 the subscribers return 4 and 30; the later one supplies the result.
  EXPECT_EQ(event.raise(3), 30);
}

TEST(Event, EmptyHandlerIsNotSubscribed) {
  Event<void()> event;
  EXPECT_FALSE(event.subscribe(nullptr));
  EXPECT_FALSE(event.has_subscribers());
}

TEST(Event, ChangesDuringRaiseTakeEffectNextTime) {
  Event<void()> event;
  int late_calls = 0;
  Subscription self;
  // Declared before the handler that captures it by reference; the handler reads it only during a
  // raise, when the assignment below is done.
  self = event.subscribe([&] {
    event.unsubscribe(self);
    event.subscribe([&] { ++late_calls; });
  });
  // The handler removes itself and adds the counter, but this raise still runs the list it began
  // with. The second raise runs only the counter, so late_calls goes from 0 to 1.
  event.raise();
  EXPECT_EQ(late_calls, 0);
  event.raise();
  EXPECT_EQ(late_calls, 1);
}

// The player's thread subscribes and unsubscribes while the engine's
// raises: each raise runs a whole list, the one that stands, and the
// subscriber that stays throughout runs every time.
TEST(Event, SubscribingOnOneThreadWhileAnotherRaises) {
  Event<void(int)> event;
  std::atomic<int> kept_runs{0};
  std::atomic<int> others{0};
  event.subscribe([&](int) { ++kept_runs; });
  std::atomic<bool> done{false};
  std::thread engine([&] {
    for (int i = 0; i < 20000; ++i) event.raise_guarded(i);
    done = true;
  });
  while (!done) {
    const auto s = event.subscribe([&](int) { ++others; });
    // True at any moment, since the first subscriber is never removed. How often the passing ones
    // run depends on timing, so others is not checked.
    EXPECT_TRUE(event.has_subscribers());
    EXPECT_TRUE(event.unsubscribe(s));
  }
  engine.join();
  EXPECT_EQ(kept_runs.load(), 20000);
}

TEST(Event, ThrowingSubscriberDoesNotStopTheOthers) {
  Event<int()> event;
  int after = 0;
  event.subscribe([]() -> int { throw std::runtime_error("first"); });
  event.subscribe([]() -> int { throw std::logic_error("second"); });
  event.subscribe([&] { return ++after; });
  try {
    event.raise();
    ADD_FAILURE() << "the first failure is rethrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
  EXPECT_EQ(after, 1);
}

TEST(Event, GuardedRaiseKeepsWhatSubscribersThrow) {
  // Named by its callback type, as the facades declare their events.
  Event<std::function<int(int)>> event;
  std::vector<int> seen;
  event.subscribe([&](int v) { seen.push_back(v); return v; });
  event.subscribe([&](int v) -> int { seen.push_back(-v); throw std::runtime_error("late"); });
  // The last subscriber that returned answers.
  EXPECT_EQ(event.raise_guarded(4), 4);
  EXPECT_EQ(seen, (std::vector<int>{4, -4}));

  Event<void()> throwing_only;
  int calls = 0;
  // An int is no std::exception, so the guard must catch values of any type.
  throwing_only.subscribe([&] { ++calls; throw 1; });
  throwing_only.subscribe([&] { ++calls; throw 2; });
  throwing_only.raise_guarded();
  EXPECT_EQ(calls, 2);

  Event<int()> none_returned;
  none_returned.subscribe([]() -> int { throw std::logic_error("never"); });
  EXPECT_EQ(none_returned.raise_guarded(), std::nullopt);
}

}  // namespace
}  // namespace selvane
