// The project's one error type.
//
// An `Error` is a cheap, nullable handle onto an immutable error node. A
// default-constructed `Error` means success; `if (err)` tests for failure.
// Copies share the node, and `==` compares identity, which is how callers
// recognise shared error values ("sentinels"):
//
//   const Error& ErrNotFound() { static const Error e = errors::New("not found"); return e; }
//   if (err == ErrNotFound()) ...           // exactly that value
//   if (errors::Is(err, ErrNotFound())) ... // that value, or something wrapping it
//
// Node kinds: plain (`New`), wrapped (`Wrap`: a full message plus a cause that
// stays reachable), combined (`Combine`: members flattened one level, messages
// joined with "; "), and domain kinds defined by packages as subclasses of
// `errors::Node` (for example the partial scrape error).
#ifndef AMBREL_PLATFORM_ERRORS_ERROR_H_
#define AMBREL_PLATFORM_ERRORS_ERROR_H_

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ambrel {

namespace errors {
class Node;
}  // namespace errors

// [[nodiscard]]: a function that returns an Error (or a Result) cannot have its
// outcome dropped silently; a caller that means to ignore one says so with a
// cast to void.
class [[nodiscard]] Error {
 public:
  Error() noexcept = default;
  explicit Error(std::shared_ptr<const errors::Node> node) noexcept : node_(std::move(node)) {}

  // True when this is an error (not success).
  explicit operator bool() const noexcept { return node_ != nullptr; }

  // The error's text; the empty text for success.
  const std::string& message() const noexcept;

  // The node, or null for success.
  const errors::Node* node() const noexcept { return node_.get(); }

  // Identity: two errors are equal when they share one node (or both are success).
  friend bool operator==(const Error& a, const Error& b) noexcept { return a.node_ == b.node_; }

 private:
  std::shared_ptr<const errors::Node> node_;
};

// An operation that gives a value and an error. Both are always present, because
// some operations return data together with a (partial) error:
//
//   auto [rows, err] = client.Query(ctx);
template <class T>
struct [[nodiscard]] Result {
  T value{};
  Error err;

  Result() = default;
  Result(T v) : value(std::move(v)) {}    // NOLINT(google-explicit-constructor)
  Result(Error e) : err(std::move(e)) {}  // NOLINT(google-explicit-constructor)
  Result(T v, Error e) : value(std::move(v)), err(std::move(e)) {}
};

namespace errors {

// Base of every error node. Nodes are immutable once made; the message is fixed
// at construction so that `message()` never allocates.
class Node {
 public:
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& message() const noexcept { return message_; }

  // The errors that `Is` and `As` search below this node: the cause of a wrapped
  // error, the members of a combined one. Domain kinds that hide their inner
  // error return nothing.
  virtual std::span<const Error> Unwrap() const noexcept { return {}; }

  // For `DeepEqual`: compares the fields that a subclass adds beyond the message
  // and `Unwrap()`. `other` has the same dynamic type as `*this`.
  virtual bool SameFields(const Node& other) const { return (void)other, true; }

  // A short name of the kind, for test output.
  virtual std::string_view KindName() const noexcept { return "error"; }

 protected:
  explicit Node(std::string message) : message_(std::move(message)) {}

 private:
  std::string message_;
};

// The node of a wrapped error: its own message and one reachable cause.
class WrappedNode final : public Node {
 public:
  WrappedNode(std::string message, Error cause)
      : Node(std::move(message)), cause_(std::move(cause)) {}
  std::span<const Error> Unwrap() const noexcept override { return {&cause_, 1}; }
  std::string_view KindName() const noexcept override { return "wrapped"; }
  const Error& cause() const noexcept { return cause_; }

 private:
  Error cause_;
};

// The node of a combined error: two or more members, none of them combined.
class CombinedNode final : public Node {
 public:
  explicit CombinedNode(std::vector<Error> members);
  std::span<const Error> Unwrap() const noexcept override { return members_; }
  std::string_view KindName() const noexcept override { return "combined"; }
  const std::vector<Error>& members() const noexcept { return members_; }

 private:
  std::vector<Error> members_;
};

// A plain error with the given text.
Error New(std::string message);

// An error with the full text `message` whose cause `cause` stays reachable
// through `Is` and `As` (the "%w" of a message format). A success cause gives
// a plain error.
Error Wrap(std::string message, Error cause);

// Shorthand for the common "prefix: %w" form: the text is prefix + cause's text.
Error Wrapf(std::string_view prefix, const Error& cause);

// Combines errors into one: absent members are skipped, members that are
// themselves combined are replaced by their members, no member gives success,
// exactly one gives that member itself, and several give a combined error
// whose text joins the members' texts with "; ".
Error Combine(std::span<const Error> errs);
Error Combine(std::initializer_list<Error> errs);

// Appends `err` to a combined error under construction (`Combine` of the two).
Error Append(const Error& into, const Error& err);

// True when `err` is `target`, or reaches it through causes and members.
bool Is(const Error& err, const Error& target);

// The first node of kind `T` found in `err` (itself first, then depth-first
// through causes and members), or null.
template <class T>
const T* As(const Error& err);

// `err`'s own node as kind `T`, without searching causes or members; or null.
template <class T>
const T* KindOf(const Error& err) {
  static_assert(std::is_base_of_v<Node, T>);
  return dynamic_cast<const T*>(err.node());
}

// Structural equality for tests: same kinds, texts, causes, members and fields.
bool DeepEqual(const Error& a, const Error& b);

// The platform-wide end-of-input error, "unexpected EOF".
const Error& ErrUnexpectedEOF();

namespace internal {
const Node* FindIf(const Error& err, bool (*pred)(const Node*));
}  // namespace internal

template <class T>
const T* As(const Error& err) {
  static_assert(std::is_base_of_v<Node, T>);
  const Node* found =
      internal::FindIf(err, [](const Node* n) { return dynamic_cast<const T*>(n) != nullptr; });
  return static_cast<const T*>(found);
}

}  // namespace errors

// GoogleTest printer: the kind and text, or "<nil>".
void PrintTo(const Error& err, std::ostream* os);

}  // namespace ambrel

#endif  // AMBREL_PLATFORM_ERRORS_ERROR_H_
