// The handle's behaviour that needs no server: checks of its input, closing,
// and contexts that end while it connects to a loopback socket that never
// answers.
#include "platform/sql/db.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sql/testing/guard.h"

namespace ambrel::sql {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

using testing::Guarded;

// A TCP socket on a free 127.0.0.1 port. A listening one takes connections
// into its backlog but never answers them; one that does not listen refuses.
class LoopbackPort {
 public:
  // Binding to port 0 lets the kernel pick a free port, which getsockname then writes back into
  // `addr`.
  explicit LoopbackPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The order matters: the port is known only after bind. O_NONBLOCK lets accept in `Contacted`
    // return at once when nobody has connected.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        (listening && ::listen(fd_, 8) != 0) || ::fcntl(fd_, F_SETFL, O_NONBLOCK) != 0) {
      ADD_FAILURE() << "cannot set up a loopback socket";
    }
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackPort() {
    // Accepted sockets stay open until here; closing one earlier would end the client's wait with
    // a lost connection instead of silence.
    for (int fd : accepted_) ::close(fd);
    ::close(fd_);
  }

  // A connection string for this port, with a password and a bad database.
  std::string ConnInfo() const {
    // After C++ unescaping libpq reads 'se\'cr\\et', so the password is se'cr\et, which exercises
    // both of its escapes.
    return "host=127.0.0.1 port=" + std::to_string(port_) +
           " user=ambrel dbname=nowhere sslmode=disable password='se\\'cr\\\\et'";
  }

  // True when some client has connected since the last call.
  bool Contacted() {
    // The kernel completes handshakes into the backlog by itself, so an attempt shows up here even
    // if the client has since given up. Each call takes one queued connection; on a socket that
    // does not listen accept fails, which gives false.
    const int fd = ::accept(fd_, nullptr, nullptr);
    if (fd < 0) return false;
    accepted_.push_back(fd);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> accepted_;
};

DB OpenOrFail(const std::string& conninfo) {
  auto [db, err] = DB::Open(conninfo);
  EXPECT_FALSE(err) << err.message();
  // A structured binding is not moved implicitly on return, and DB cannot be copied, so the move
  // must be spelled out.
  return std::move(db);
}

TEST(DBTest, OpenRefusesBadConnectionStringsWithoutShowingThem) {
  struct Case {
    std::string conninfo;
    std::string message;
  };
  // The explicit length in the first case keeps the bytes after the embedded NUL; construction
  // from a bare literal would stop at it.
  const Case cases[] = {
      {std::string("host=x password=se\0cret", 24), "sql: the connection string holds a NUL byte"},
      {"host=x password=se cret",
       "sql: invalid connection string: missing \"=\" after \"...\" in connection info string"},
      {"host=x password='secret",
       "sql: invalid connection string: unterminated quoted string in connection info string"},
      {"host=x secret=1", "sql: invalid connection string: invalid connection option \"...\""},
      {"postgresql://u:secret@[::1",
       "sql: invalid connection string: end of string reached when looking for matching \"]\" "
       "in IPv6 host address in URI: \"...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto [db, err] = DB::Open(c.conninfo);
    EXPECT_EQ(err.message(), c.message);
    // "cret" is the piece common to the secrets of all cases, including those split by a NUL or a
    // blank.
    EXPECT_THAT(err.message(), Not(HasSubstr("cret")));
    EXPECT_TRUE(db.closed());
  }
}

TEST(DBTest, QueryRefusesNulBytesBeforeContactingTheServer) {
  LoopbackPort server(/*listening=*/true);
  DB db = OpenOrFail(server.ConnInfo());
  const std::vector<std::string> good = {"vorn"};
  const std::vector<std::string> nul_second = {"vorn", std::string("a\0b", 3)};
  // One more than the limit of 65535.
  const std::vector<std::string> too_many(65536, "x");
  struct Case {
    std::string sql;
    const std::vector<std::string>* params;
    const char* message;
  };
  const Case cases[] = {
      {std::string("SELECT 1\0; DROP TABLE t", 23), &good, "sql: the query text holds a NUL byte"},
      {"SELECT $1, $2", &nul_second, "sql: query parameter $2 holds a NUL byte"},
      {"SELECT 1", &too_many, "sql: more than 65535 query parameters"},
  };
  for (const Case& c : cases) {
    auto [rows, err] = db.Query(Background(), c.sql, *c.params);
    EXPECT_EQ(err.message(), c.message);
  }
  // The server listens, so even an abandoned connection attempt would be waiting in its backlog.
  EXPECT_FALSE(server.Contacted());
}

TEST(DBTest, ClosedHandlesAndEndedContextsFailWithoutConnecting) {
  LoopbackPort server(/*listening=*/true);
  DB db = OpenOrFail(server.ConnInfo());

  auto [cancelled, cancel] = WithCancel(Background());
  cancel();
  // Equality demands the context's own error, not one that wraps it.
  EXPECT_EQ(db.Query(cancelled, "SELECT 1").err, Context::ErrCanceled());
  EXPECT_FALSE(server.Contacted());

  EXPECT_FALSE(db.Close());
  EXPECT_TRUE(db.closed());
  EXPECT_FALSE(db.Close());
  EXPECT_EQ(db.Query(Background(), "SELECT 1").err, ErrDBClosed());
  EXPECT_EQ(DB().Query(Background(), "SELECT 1").err, ErrDBClosed());
  EXPECT_FALSE(server.Contacted());
}

TEST(DBTest, ARefusedConnectionIsAClearErrorWithoutThePassword) {
  // The socket stays bound while the test runs, which reserves the port, so the connection is
  // refused rather than reaching some other listener.
  LoopbackPort closed(/*listening=*/false);
  DB db = OpenOrFail(closed.ConnInfo());
  const Error err = db.Query(Guarded(), "SELECT 1").err;
  ASSERT_TRUE(err);
  EXPECT_THAT(err.message(), HasSubstr("127.0.0.1"));
  EXPECT_THAT(err.message(), HasSubstr("Connection refused"));
  // This fragment of the password, cr\, occurs in both its plain and its escaped form, so either
  // leak would match.
  EXPECT_THAT(err.message(), Not(HasSubstr("cr\\")));
  EXPECT_THAT(err.message(), Not(HasSubstr("password")));
  // libpq ends its messages with a line feed, which `Connection::Failed` trims.
  EXPECT_NE(err.message().back(), '\n');
}

TEST(DBTest, AServerThatNeverAnswersEndsWithTheContext) {
  LoopbackPort silent(/*listening=*/true);
  DB db = OpenOrFail(silent.ConnInfo());

  auto [expiring, stop] = WithTimeout(Background(), 100ms);
  // The query never gets past connecting, so no statement runs, no cancel request is due, and the
  // error is the context's, unwrapped.
  EXPECT_EQ(db.Query(expiring, "SELECT 1").err, Context::ErrDeadlineExceeded());
  stop();
  // This also takes the first connection off the backlog, so the check after the second query can
  // only be met by a new one.
  EXPECT_TRUE(silent.Contacted());

  auto [ctx, cancel] = WithCancel(Guarded());
  // Query blocks this thread, so the cancel must come from another. The delay gives it time to
  // connect first; a context that had already ended would contact nobody.
  std::jthread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  EXPECT_EQ(db.Query(ctx, "SELECT 1").err, Context::ErrCanceled());
  EXPECT_TRUE(silent.Contacted()) << "the next query connects anew";
}

}  // namespace
}  // namespace ambrel::sql
