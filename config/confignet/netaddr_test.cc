#include "config/confignet/netaddr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "config/confignet/testing/bounded.h"

namespace ambrel::confignet {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test. Its path stays short, because a
// Unix-domain socket path is limited to about a hundred bytes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "confignet-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Reads until `want` bytes have arrived or the peer closes.
std::string ReadN(Conn& conn, std::size_t want) {
  std::string got;
  std::array<char, 64> buf{};
  while (got.size() < want) {
    auto [n, err] = conn.Read(buf);
    EXPECT_FALSE(err) << err.message();
    if (err || n == 0) break;
    got.append(buf.data(), n);
  }
  return got;
}

// Dials `listener` through `dial`, accepts the connection and sends bytes both
// ways; closing the dialled side then reads as the end of the stream.
void ExpectRoundTrip(Listener& listener, const NetAddr& dial) {
  auto [client, err] = dial.Dial();
  ASSERT_FALSE(err) << err.message();
  testing::BoundBlockingCalls(listener.fd());
  auto [server, aerr] = listener.Accept();
  ASSERT_FALSE(aerr) << aerr.message();
  testing::BoundBlockingCalls(client.fd());
  testing::BoundBlockingCalls(server.fd());

  ASSERT_FALSE(client.Write("ping"));
  EXPECT_EQ(ReadN(server, 4), "ping");
  ASSERT_FALSE(server.Write("pong!"));
  EXPECT_EQ(ReadN(client, 5), "pong!");

  ASSERT_FALSE(client.Close());
  std::array<char, 8> buf{};
  auto [n, rerr] = server.Read(buf);
  EXPECT_FALSE(rerr);
  EXPECT_EQ(n, 0u);
}

TEST(NetAddrTest, ListensAndDialsOverTCPOnLoopback) {
  struct Case {
    std::string transport;
    std::string endpoint;
  };
  for (const Case& c : {Case{"tcp", "127.0.0.1:0"}, Case{"tcp4", "127.0.0.1:0"},
                        Case{"tcp", "localhost:0"}, Case{"tcp6", "[::1]:0"}}) {
    SCOPED_TRACE(c.transport + " " + c.endpoint);
    auto [listener, err] = NetAddr{c.endpoint, c.transport}.Listen();
    if (err && c.transport == "tcp6") {
      std::cout << "no IPv6 loopback here: " << err.message() << "\n";
      continue;
    }
    ASSERT_FALSE(err) << err.message();
    std::string bound = listener.Addr();
    EXPECT_THAT(bound, Not(EndsWith(":0")));
    ExpectRoundTrip(listener, NetAddr{bound, c.transport});
  }
}

TEST(NetAddrTest, ListensAndDialsOverUnixSocket) {
  TempDir dir;
  const std::string path = dir.File("s.sock");
  auto [listener, err] = NetAddr{path, "unix"}.Listen();
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(listener.Addr(), path);
  ExpectRoundTrip(listener, NetAddr{path, "unix"});

  // A second listener on the same path fails and leaves the first working.
  auto [second, serr] = NetAddr{path, "unix"}.Listen();
  ASSERT_TRUE(serr);
  EXPECT_THAT(serr.message(), HasSubstr("bind: Address already in use"));
  ExpectRoundTrip(listener, NetAddr{path, "unix"});

  // Closing removes the socket file it created.
  ASSERT_FALSE(listener.Close());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(NetAddrTest, UnixListenerNeverReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("data");
  std::ofstream(path) << "keep me";
  auto [listener, err] = NetAddr{path, "unix"}.Listen();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), "listen unix " + path + ": bind: Address already in use");
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep me");
}

TEST(NetAddrTest, UnixListenerLeavesAReplacedPathAlone) {
  TempDir dir;
  const std::string path = dir.File("s.sock");
  auto [listener, err] = NetAddr{path, "unix"}.Listen();
  ASSERT_FALSE(err) << err.message();
  // Someone else moves the socket away and puts a file of theirs in its place.
  std::filesystem::rename(path, dir.File("moved.sock"));
  std::ofstream(path) << "theirs";
  ASSERT_FALSE(listener.Close());
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(NetAddrTest, ReportsBadAddressesAndFailures) {
  TempDir dir;
  const std::string missing = dir.File("missing.sock");
  const std::string too_long = "/tmp/" + std::string(200, 'x');
  struct Case {
    NetAddr addr;
    std::string dial_error;    // exact text, or a prefix when it ends in "..."
    std::string listen_error;  // likewise; empty when listening is not checked
  };
  const Case cases[] = {
      {{"127.0.0.1:80", "udp"},
       R"(dial udp 127.0.0.1:80: unknown network "udp")",
       R"(listen udp 127.0.0.1:80: unknown network "udp")"},
      {{"127.0.0.1:80", ""}, R"(dial  127.0.0.1:80: unknown network "")", ""},
      {{"127.0.0.1", "tcp"},
       "dial tcp 127.0.0.1: address 127.0.0.1: missing port in address",
       "listen tcp 127.0.0.1: address 127.0.0.1: missing port in address"},
      {{"[::1]:80", "tcp4"},
       "dial tcp4 [::1]:80: lookup ::1: ...",
       "listen tcp4 [::1]:80: lookup ::1: ..."},
      {{missing, "unix"}, "dial unix " + missing + ": connect: No such file or directory", ""},
      {{"", "unix"}, "dial unix : missing socket path", "listen unix : missing socket path"},
      {{too_long, "unix"},
       "dial unix " + too_long + ": socket path longer than 107 bytes",
       "listen unix " + too_long + ": socket path longer than 107 bytes"},
  };
  auto expect_error = [](const Error& err, const std::string& want) {
    ASSERT_TRUE(err);
    if (want.ends_with("...")) {
      EXPECT_THAT(err.message(), StartsWith(want.substr(0, want.size() - 3)));
    } else {
      EXPECT_EQ(err.message(), want);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addr.Transport + " " + c.addr.Endpoint);
    auto [conn, err] = c.addr.Dial();
    EXPECT_FALSE(conn.valid());
    expect_error(err, c.dial_error);
    if (c.listen_error.empty()) continue;
    auto [listener, lerr] = c.addr.Listen();
    EXPECT_FALSE(listener.valid());
    expect_error(lerr, c.listen_error);
  }
}

TEST(NetAddrTest, WritingToAClosedPeerIsAnErrorNotASignal) {
  auto [listener, err] = NetAddr{"127.0.0.1:0", "tcp"}.Listen();
  ASSERT_FALSE(err) << err.message();
  auto [client, derr] = NetAddr{listener.Addr(), "tcp"}.Dial();
  ASSERT_FALSE(derr) << derr.message();
  {
    auto [server, aerr] = listener.Accept();
    ASSERT_FALSE(aerr) << aerr.message();
  }  // the accepted side closes here
  Error werr;
  for (int i = 0; i < 100 && !werr; ++i) werr = client.Write("data");
  ASSERT_TRUE(werr);
  EXPECT_THAT(werr.message(), StartsWith("write: "));
}

}  // namespace
}  // namespace ambrel::confignet
