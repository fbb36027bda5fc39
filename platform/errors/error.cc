/*
 * Implements the error values as trees of immutable, shared nodes. New, Wrap and Combine build the
 * nodes and fix their text at construction; Is and FindIf then search them depth-first through
 * Unwrap, so a kind that returns nothing there ends the search. Identity is the node's address,
 * and DeepEqual is the structural alternative.
 */
#include "platform/errors/error.h"

#include <ostream>

namespace ambrel {

namespace {
// message() returns a reference, so success needs a string that outlives the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

std::string JoinMessages(const std::vector<Error>& members) {
  size_t size = 0;
  // Counts a separator for each member, slightly too much: "a" and "b" reserve 6 characters for
  // the 4 of "a; b".
  for (const Error& m : members) size += m.message().size() + 2;
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += "; ";
    out += members[i].message();
  }
  return out;
}

// Appends err to out, replacing a combined error by its members.
void Flatten(const Error& err, std::vector<Error>& out) {
  if (!err) return;
  // One level is enough, because members gathered by Combine were flattened when that error was
  // made.
  if (const auto* combined = errors::KindOf<errors::CombinedNode>(err)) {
    out.insert(out.end(), combined->members().begin(), combined->members().end());
  } else {
    out.push_back(err);
  }
}

class PlainNode final : public errors::Node {
 public:
  explicit PlainNode(std::string message) : Node(std::move(message)) {}
  std::string_view KindName() const noexcept override { return "plain"; }
};
}  // namespace

const std::string& Error::message() const noexcept {
  return node_ ? node_->message() : EmptyText();
}

namespace errors {

// The base is initialised before members_, so the texts are joined before the vector is moved
// away.
CombinedNode::CombinedNode(std::vector<Error> members)
    : Node(JoinMessages(members)), members_(std::move(members)) {}

Error New(std::string message) { return Error(std::make_shared<PlainNode>(std::move(message))); }

Error Wrap(std::string message, Error cause) {
  // A wrapped success would make Is match the success value inside a failure, so it becomes a
  // plain error.
  if (!cause) return New(std::move(message));
  return Error(std::make_shared<WrappedNode>(std::move(message), std::move(cause)));
}

Error Wrapf(std::string_view prefix, const Error& cause) {
  std::string message;
  message.reserve(prefix.size() + cause.message().size());
  message.append(prefix).append(cause.message());
  return Wrap(std::move(message), cause);
}

Error Combine(std::span<const Error> errs) {
  // One present error is the result itself, also when it is combined.
  const Error* only = nullptr;
  size_t present = 0;
  for (const Error& e : errs) {
    if (!e) continue;
    only = &e;
    ++present;
  }
  if (present == 0) return Error();
  // Returns the same node, which keeps comparison with a shared error value working.
  if (present == 1) return *only;
  std::vector<Error> members;
  for (const Error& e : errs) Flatten(e, members);
  return Error(std::make_shared<CombinedNode>(std::move(members)));
}

Error Combine(std::initializer_list<Error> errs) {
  return Combine(std::span<const Error>(errs.begin(), errs.size()));
}

Error Append(const Error& into, const Error& err) { return Combine({into, err}); }

bool Is(const Error& err, const Error& target) {
  // Comes before the null test so that success matches a success target.
  if (err == target) return true;
  if (!err) return false;
  for (const Error& next : err.node()->Unwrap()) {
    if (Is(next, target)) return true;
  }
  return false;
}

namespace internal {
// The result points into err's tree and is valid only while some error still owns that node.
const Node* FindIf(const Error& err, bool (*pred)(const Node*)) {
  if (!err) return nullptr;
  if (pred(err.node())) return err.node();
  for (const Error& next : err.node()->Unwrap()) {
    if (const Node* found = FindIf(next, pred)) return found;
  }
  return nullptr;
}
}  // namespace internal

bool DeepEqual(const Error& a, const Error& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const Node& na = *a.node();
  const Node& nb = *b.node();
  // Comparing dynamic types here is what lets SameFields cast its argument to its own class.
  if (typeid(na) != typeid(nb) || na.message() != nb.message()) return false;
  auto ca = na.Unwrap();
  auto cb = nb.Unwrap();
  if (ca.size() != cb.size()) return false;
  for (size_t i = 0; i < ca.size(); ++i) {
    if (!DeepEqual(ca[i], cb[i])) return false;
  }
  // Reached last, for fields that neither the text nor Unwrap exposes, such as a count.
  return na.SameFields(nb);
}

const Error& ErrUnexpectedEOF() {
  static const Error err = New("unexpected EOF");
  return err;
}

}  // namespace errors

void PrintTo(const Error& err, std::ostream* os) {
  if (!err) {
    *os << "<nil>";
    return;
  }
  *os << err.node()->KindName() << " error \"" << err.message() << "\"";
}

}  // namespace ambrel
