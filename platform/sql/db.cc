/*
 * Checks what it can locally, then runs each query over the single connection the handle owns.
 * Opening only parses the string and stores it; the first query to pass the checks makes the wake
 * descriptor, and connecting happens further down, inside the connection's own query. A query
 * tests for a closed handle, then its input, then its context, so a bad parameter is reported even
 * when the context has ended. A null state means closed, whether the handle was
 * default-constructed, moved from or closed.
 */
#include "platform/sql/db.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/sql/connection.h"
#include "platform/sql/wait.h"

namespace ambrel::sql {

namespace {

// The protocol sends the number of parameters as a 16-bit field.
constexpr std::size_t kMaxParams = 65535;

// libpq takes C strings: a NUL inside would cut the text short there without an error.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// libpq's parse errors quote the parts of the string they complain about,
// and those may be pieces of a password. Quoted parts other than a single
// punctuation character (`"="`, `"]"`) are left out.
std::string WithoutQuotedParts(std::string_view message) {
  // For example, missing "=" after "cret" becomes missing "=" after "...".
  std::string out;
  std::size_t i = 0;
  while (i < message.size()) {
    const std::size_t open = message.find('"', i);
    const std::size_t close = open == std::string_view::npos ? open : message.find('"', open + 1);
    if (close == std::string_view::npos) {
      out += message.substr(i);
      break;
    }
    out += message.substr(i, open - i);
    const std::string_view quoted = message.substr(open + 1, close - open - 1);
    const bool keep = quoted.size() == 1 && std::ispunct(static_cast<unsigned char>(quoted[0]));
    out += '"';
    out += keep ? quoted : "...";
    out += '"';
    i = close + 1;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

Error CheckConnInfo(const std::string& conninfo) {
  if (HasNul(conninfo)) return errors::New("sql: the connection string holds a NUL byte");
  // A null result with no reason means libpq ran out of memory; a reason that is set is the
  // caller's to free.
  char* reason = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &reason);
  if (options != nullptr) {
    PQconninfoFree(options);
    return Error();
  }
  std::string message = "sql: invalid connection string";
  if (reason != nullptr) {
    message += ": ";
    message += WithoutQuotedParts(reason);
    PQfreemem(reason);
  }
  return errors::New(std::move(message));
}

Error CheckQuery(std::string_view sql, std::span<const std::string> params) {
  if (HasNul(sql)) return errors::New("sql: the query text holds a NUL byte");
  if (params.size() > kMaxParams) return errors::New("sql: more than 65535 query parameters");
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (HasNul(params[i])) {
      return errors::New("sql: query parameter $" + std::to_string(i + 1) + " holds a NUL byte");
    }
  }
  return Error();
}

}  // namespace

struct DB::State {
  explicit State(std::string conninfo) : connection(std::move(conninfo)) {}
  ~State() {
    if (wake_fd >= 0) ::close(wake_fd);
  }

  internal::Connection connection;
  int wake_fd = -1;  // made on the first query
};

const Error& ErrDBClosed() {
  static const Error err = errors::New("sql: database is closed");
  return err;
}

// Defaulted here, where State is complete: std::unique_ptr needs the full type to delete it.
DB::DB() noexcept = default;
DB::DB(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
DB::~DB() = default;
DB::DB(DB&&) noexcept = default;
DB& DB::operator=(DB&&) noexcept = default;

Result<DB> DB::Open(std::string_view conninfo) {
  std::string text(conninfo);
  if (Error err = CheckConnInfo(text)) return err;
  return DB(std::make_unique<State>(std::move(text)));
}

Error DB::Close() {
  state_.reset();
  return Error();
}

Result<Rows> DB::Query(const Context& ctx, std::string_view sql,
                       std::span<const std::string> params) {
  if (state_ == nullptr) return ErrDBClosed();
  if (Error err = CheckQuery(sql, params)) return err;
  if (Error err = ctx.Err()) return err;
  if (state_->wake_fd < 0) {
    auto [fd, err] = internal::MakeWakeFd();
    if (err) return err;
    state_->wake_fd = fd;
  }
  // A string_view need not end in the NUL that libpq relies on, hence the copy. The parameters are
  // std::string already, so pointers into them serve while the call lasts.
  const std::string statement(sql);
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& param : params) values.push_back(param.c_str());
  internal::Waiter waiter(ctx, state_->wake_fd);
  return state_->connection.Query(waiter, statement.c_str(), values);
}

}  // namespace ambrel::sql
