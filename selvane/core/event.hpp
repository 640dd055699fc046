// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// Events: lists of subscriber callbacks, raised in subscription order.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace selvane {

/// Handle of one subscription, as returned by Event::subscribe. The default
/// value names no subscription.
struct Subscription {
  std::uint64_t id = 0;  ///< unique within its event; 0 for no subscription

  /// True when this names a subscription (id not 0).
  explicit operator bool() const { return id != 0; }
  friend bool operator==(Subscription, Subscription) = default;
};

template <class Signature>
class Event;

/// A list of subscriber callbacks with a fixed signature.
///
/// raise() calls the subscribers in subscription order on the calling thread.
/// For an event with a result it yields the last subscriber's answer, or none
/// when nobody subscribed. A subscriber that throws does not keep the others
/// from running: every subscriber runs, then the first exception is rethrown.
///
/// Subscribing, unsubscribing and clearing are safe from any thread at any
/// time, also while another thread raises the event (the engine's, say), and
/// from inside a subscriber; a change takes effect from the next raise(),
/// and every raise() sees one whole list of subscribers.
template <class R, class... Args>
class Event<R(Args...)> {
 public:
  /// A subscriber callback.
  using Handler = std::function<R(Args...)>;
  /// What raise() yields: nothing for a void event, otherwise the answer or
  /// none.
  using Result = std::conditional_t<std::is_void_v<R>, void, std::optional<R>>;

  /// An event without subscribers.
  constexpr Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Adds `handler` at the end of the list. An empty handler is not added and
  /// gives the empty Subscription.
  Subscription subscribe(Handler handler) {
    if (!handler) return {};
    auto entry = std::make_shared<const Handler>(std::move(handler));
    const std::lock_guard lock(mutex_);
    auto next = entries_ ? std::make_shared<std::vector<Entry>>(*entries_) : std::make_shared<std::vector<Entry>>();
    const Subscription subscription{next_id_++};
    next->push_back(Entry{subscription.id, std::move(entry)});
    entries_ = std::move(next);
    return subscription;
  }

  /// Removes one subscription; false when it is not (or no longer) subscribed.
  bool unsubscribe(Subscription subscription) {
    if (!subscription) return false;
    const std::lock_guard lock(mutex_);
    if (!entries_) return false;
    auto next = std::make_shared<std::vector<Entry>>();
    next->reserve(entries_->size());
    bool found = false;
    for (const Entry& entry : *entries_) {
      if (entry.id == subscription.id) {
        found = true;
      } else {
        next->push_back(entry);
      }
    }
    if (found) entries_ = next->empty() ? nullptr : std::move(next);
    return found;
  }

  /// Removes every subscription.
  void clear() {
    const std::lock_guard lock(mutex_);
    entries_.reset();
  }

  /// True when at least one subscriber is registered. The library asks this
  /// before it builds an event's payload.
  [[nodiscard]] bool has_subscribers() const {
    const auto current = snapshot();
    return current && !current->empty();
  }

  /// Calls every subscriber with `args`, in subscription order, on the calling
  /// thread. Gives the last subscriber's answer, or none without subscribers
  /// (nothing for a void event). When subscribers throw, all of them still
  /// run and the first exception is then rethrown.
  Result raise(Args... args) const {
    std::exception_ptr first_failure;
    if constexpr (std::is_void_v<R>) {
      run(first_failure, args...);
      if (first_failure) std::rethrow_exception(first_failure);
    } else {
      std::optional<R> answer = run(first_failure, args...);
      if (first_failure) std::rethrow_exception(first_failure);
      return answer;
    }
  }

  /// Like raise(), but what a subscriber throws ends only that subscriber's
  /// call and goes no further. For the callbacks the engine calls, which must
  /// never unwind into it. With a result, the answer of the last subscriber
  /// that returned counts; none when every one threw.
  Result raise_guarded(Args... args) const noexcept {
    std::exception_ptr ignored;
    if constexpr (std::is_void_v<R>) {
      run(ignored, args...);
    } else {
      return run(ignored, args...);
    }
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<const Handler> handler;
  };

  /// Calls every subscriber; keeps the first exception in `first_failure`.
  auto run(std::exception_ptr& first_failure, Args&... args) const noexcept {
    // The snapshot keeps the list alive while subscribers change it, in
    // this thread or another.
    const std::shared_ptr<const std::vector<Entry>> snapshot = this->snapshot();
    if constexpr (std::is_void_v<R>) {
      if (snapshot) {
        for (const Entry& entry : *snapshot) {
          try {
            (*entry.handler)(args...);
          } catch (...) {
            if (!first_failure) first_failure = std::current_exception();
          }
        }
      }
    } else {
      std::optional<R> answer;
      if (snapshot) {
        for (const Entry& entry : *snapshot) {
          try {
            answer = (*entry.handler)(args...);
          } catch (...) {
            if (!first_failure) first_failure = std::current_exception();
          }
        }
      }
      return answer;
    }
  }

  // The list as it stands. The lock is held only to copy or replace the
  // pointer, never while a subscriber runs.
  [[nodiscard]] std::shared_ptr<const std::vector<Entry>> snapshot() const {
    const std::lock_guard lock(mutex_);
    return entries_;
  }

  // Replaced whole, never changed in place: a raise on any thread sees one
  // whole list.
  std::shared_ptr<const std::vector<Entry>> entries_;
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;
};

/// Events are named by their callback type, a std::function, as often as by
/// its signature: `Event<std::function<S>>` is `Event<S>`.
template <class R, class... Args>
class Event<std::function<R(Args...)>> : public Event<R(Args...)> {};

/// The plain event-handler callback: who raised the event and its data, each
/// null when there is none.
using EventHandler = std::function<void(const void* sender, const void* e)>;

}  // namespace selvane
