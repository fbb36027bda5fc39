/*
 * Builds contexts as a linked chain of nodes, each sharing ownership of its parent. Every new node
 * copies the effective deadline and stop token, so Err, Deadline and StopToken read one node,
 * while a value lookup walks towards the root. Cancellable nodes own a stop source and subscribe
 * to the parent's token, which is how a stop request moves down the chain. An empty handle stands
 * for the root.
 */
#include "platform/context/context.h"

#include <cstdint>
#include <type_traits>

namespace ambrel {

// One link of a context chain. A value node carries a key and a value; a
// cancellable node owns a stop source that its parent's token forwards to.
struct Context::Node {
  struct Forward {
    std::stop_source* target;
    void operator()() const noexcept { target->request_stop(); }
  };

  std::shared_ptr<const Node> parent;
  const void* key = nullptr;
  std::shared_ptr<const void> value;
  std::optional<Clock::time_point> deadline;  // effective: the earliest in the chain
  // Starting without a stop state spares value nodes an allocation; Cancellable assigns a real
  // source.
  mutable std::stop_source source{std::nostopstate};
  std::stop_token token;  // effective: own source's, else the parent's
  // Declared last so that it is destroyed first: the callback is unregistered before the source it
  // points to goes away.
  std::optional<std::stop_callback<Forward>> forward;
};

std::stop_token Context::StopToken() const { return node_ ? node_->token : std::stop_token(); }

std::optional<Context::Clock::time_point> Context::Deadline() const {
  return node_ ? node_->deadline : std::nullopt;
}

Error Context::Err() const {
  if (!node_) return Error();
  // Tested before the deadline, so a context that is both cancelled and expired reports
  // cancellation.
  if (node_->token.stop_requested()) return ErrCanceled();
  if (node_->deadline && Clock::now() >= *node_->deadline) return ErrDeadlineExceeded();
  return Error();
}

const Error& Context::ErrCanceled() {
  static const Error err = errors::New("context canceled");
  return err;
}

const Error& Context::ErrDeadlineExceeded() {
  static const Error err = errors::New("context deadline exceeded");
  return err;
}

Context Context::WithRawValue(const void* key, std::shared_ptr<const void> value) const {
  auto node = std::make_shared<Node>();
  node->parent = node_;
  node->key = key;
  node->value = std::move(value);
  node->deadline = Deadline();
  node->token = StopToken();
  return Context(std::move(node));
}

const void* Context::RawValue(const void* key) const {
  for (const Node* n = node_.get(); n != nullptr; n = n->parent.get()) {
    // Cancellable nodes keep a null key, so the address of a real key never matches them.
    if (n->key == key) return n->value.get();
  }
  return nullptr;
}

std::pair<Context, std::function<void()>> Context::Cancellable(
    const Context& parent, std::optional<Clock::time_point> deadline) {
  auto node = std::make_shared<Node>();
  node->parent = parent.node_;
  node->deadline = parent.Deadline();
  // With a parent deadline one hour away, asking for two hours keeps one hour, and asking for one
  // minute takes effect.
  if (deadline && (!node->deadline || *deadline < *node->deadline)) node->deadline = deadline;
  node->source = std::stop_source();
  node->token = node->source.get_token();
  std::stop_token parent_token = parent.StopToken();
  if (parent_token.stop_possible()) {
    // The source must be in place by now: if the parent is already stopped, registering runs the
    // callback at once and the child starts out cancelled.
    node->forward.emplace(std::move(parent_token), Node::Forward{&node->source});
  }
  // Captures a shared pointer, so cancelling still works after the contexts are gone. The copy
  // must be made before node is moved from below.
  std::function<void()> cancel = [node] { node->source.request_stop(); };
  return {Context(std::move(node)), std::move(cancel)};
}

std::pair<Context, std::function<void()>> WithCancel(const Context& parent) {
  return Context::Cancellable(parent, std::nullopt);
}

std::pair<Context, std::function<void()>> WithDeadline(const Context& parent,
                                                       Context::Clock::time_point deadline) {
  return Context::Cancellable(parent, deadline);
}

std::pair<Context, std::function<void()>> WithTimeout(const Context& parent,
                                                      std::chrono::nanoseconds timeout) {
  using TimePoint = Context::Clock::time_point;
  // The sum below adds raw tick counts, which is meaningful just when the clock also ticks in
  // nanoseconds.
  static_assert(std::is_same_v<TimePoint::duration, std::chrono::nanoseconds>);
  // A timeout that reaches past either end of the clock ends there.
  int64_t at;
  // A sum overflows only when both operands have the same sign, so the timeout's sign tells which
  // end was passed.
  if (__builtin_add_overflow(Context::Clock::now().time_since_epoch().count(), timeout.count(),
                             &at)) {
    return WithDeadline(parent, timeout.count() > 0 ? TimePoint::max() : TimePoint::min());
  }
  return WithDeadline(parent, TimePoint(TimePoint::duration(at)));
}

}  // namespace ambrel
