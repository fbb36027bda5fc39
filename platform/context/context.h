// Contexts: immutable values that carry cancellation, an optional deadline and
// request-scoped values down a call chain.
//
// A `Context` is a cheap handle onto a shared chain of nodes; deriving a
// context never changes its parent. Pass it as `const Context&`.
//
//   static const ContextKey<std::string> kUser{"user"};
//   Context ctx = Background().WithValue(kUser, std::string("alice"));
//   auto [child, cancel] = WithCancel(ctx);
//   ... child.StopToken() is signalled once cancel() runs ...
//
// Cancellation travels from a context to every context derived from it, never
// upwards. A deadline is not enforced by a timer: operations that wait compare
// `Deadline()` with the clock themselves, and `Err()` reports it once passed.
#ifndef AMBREL_PLATFORM_CONTEXT_CONTEXT_H_
#define AMBREL_PLATFORM_CONTEXT_CONTEXT_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/errors/error.h"

namespace ambrel {

// A typed key for context values. Keys are compared by address, so each key
// object is its own identity; define keys as namespace-scope or static objects.
template <class T>
class ContextKey {
 public:
  constexpr explicit ContextKey(const char* name) : name_(name) {}
  ContextKey(const ContextKey&) = delete;
  ContextKey& operator=(const ContextKey&) = delete;
  constexpr const char* name() const { return name_; }

 private:
  const char* name_;
};

class Context {
 public:
  using Clock = std::chrono::system_clock;

  // The empty root context: never cancelled, no deadline, no values.
  Context() = default;

  // A child context that also carries `value` under `key`.
  template <class T>
  Context WithValue(const ContextKey<T>& key, T value) const {
    return WithRawValue(&key, std::make_shared<const T>(std::move(value)));
  }

  // The value of the nearest context in the chain that set `key`, or null.
  template <class T>
  const T* Value(const ContextKey<T>& key) const {
    return static_cast<const T*>(RawValue(&key));
  }

  // Signalled when this context (or an ancestor) is cancelled.
  std::stop_token StopToken() const;

  // The earliest deadline of this context and its ancestors.
  std::optional<Clock::time_point> Deadline() const;

  // Success while the context is live; `ErrCanceled()` once cancelled,
  // `ErrDeadlineExceeded()` once the deadline has passed.
  Error Err() const;

  // The two errors of `Err()`: "context canceled" and "context deadline exceeded".
  static const Error& ErrCanceled();
  static const Error& ErrDeadlineExceeded();

 private:
  struct Node;
  friend std::pair<Context, std::function<void()>> WithCancel(const Context& parent);
  friend std::pair<Context, std::function<void()>> WithDeadline(const Context& parent,
                                                                Clock::time_point deadline);

  explicit Context(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  static std::pair<Context, std::function<void()>> Cancellable(
      const Context& parent, std::optional<Clock::time_point> deadline);
  Context WithRawValue(const void* key, std::shared_ptr<const void> value) const;
  const void* RawValue(const void* key) const;

  std::shared_ptr<const Node> node_;
};

// The root of every context chain.
inline Context Background() { return Context(); }

// A child context and the function that cancels it (and everything derived
// from it). Calling the function more than once is harmless.
std::pair<Context, std::function<void()>> WithCancel(const Context& parent);

// A cancellable child context that also expires at `deadline`.
std::pair<Context, std::function<void()>> WithDeadline(const Context& parent,
                                                       Context::Clock::time_point deadline);
std::pair<Context, std::function<void()>> WithTimeout(const Context& parent,
                                                      std::chrono::nanoseconds timeout);

}  // namespace ambrel

#endif  // AMBREL_PLATFORM_CONTEXT_CONTEXT_H_
