/*
 * Runs real TLS handshakes over loopback TCP, one per row of a case table, and compares the
 * client's outcome with the expected error or protocol version. For each row the settings are
 * loaded into a config, a socket pair is made through a listener, and an echo server runs on its
 * own thread while the test thread drives the client. A successful row then exchanges one message
 * and expects a clean end of session. The rows share the certificate files and the generated PKI,
 * but have their own sockets, server context and thread.
 */
#include "config/configtls/tlsconn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <array>
#include <string>
#include <thread>

#include "config/confignet/netaddr.h"
#include "config/confignet/testing/bounded.h"
#include "config/configtls/configtls.h"
#include "config/configtls/testcerts.h"

namespace ambrel::configtls {
namespace {

using ::testing::HasSubstr;

// The generated PKI as files, for the client settings to name.
class PKIFiles {
 public:
  PKIFiles()
      : ca_(dir_.Write("ca.pem", testcerts::Get().ca_cert)),
        other_ca_(dir_.Write("other-ca.pem", testcerts::Get().other_ca_cert)),
        cert_(dir_.Write("cert.pem", testcerts::Get().leaf_cert)),
        key_(dir_.Write("key.pem", testcerts::Get().leaf_key)) {}

  // The path of the file that a case names "ca", "other-ca", "cert" or "key";
  // any other text unchanged.
  std::string Resolve(const std::string& name) const {
    if (name == "ca") return ca_;
    if (name == "other-ca") return other_ca_;
    if (name == "cert") return cert_;
    if (name == "key") return key_;
    return name;
  }

 private:
  // Declared before the paths because members are initialised in declaration order and each path
  // comes from a Write into this directory. The files exist as long as this object, so it must
  // outlive the loading of the settings.
  testcerts::TempDir dir_;
  std::string ca_, other_ca_, cert_, key_;
};

// A server context presenting the generated leaf certificate (or the one that
// names the host only in its common name); with `require_client_cert` it also
// demands a client certificate from the CA.
std::shared_ptr<SSL_CTX> ServerContext(bool require_client_cert, bool common_name_only) {
  const testcerts::PKI& pki = testcerts::Get();
  std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  auto read = [](const std::string& pem) {
    // The BIO reads the string's memory without copying it, so the string must outlive the BIO.
    // Here the strings belong to the process-wide PKI, and the BIO lives until the end of the full
    // expression that parses from it.
    return internal::BIOPtr(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  };
  const std::string& pem = common_name_only ? pki.common_name_only_cert : pki.leaf_cert;
  internal::X509Ptr cert(PEM_read_bio_X509(read(pem).get(), nullptr, nullptr, nullptr));
  // One key serves both certificates, since the common-name-only one was also issued for the
  // leaf's key.
  internal::EVPKeyPtr key(
      PEM_read_bio_PrivateKey(read(pki.leaf_key).get(), nullptr, nullptr, nullptr));
  // The context takes its own references to the certificate and key, so the local owners may
  // release theirs on return. Setting the key after the certificate also makes OpenSSL check that
  // the two match.
  EXPECT_EQ(SSL_CTX_use_certificate(ctx.get(), cert.get()), 1);
  EXPECT_EQ(SSL_CTX_use_PrivateKey(ctx.get(), key.get()), 1);
  if (require_client_cert) {
    internal::X509Ptr ca(PEM_read_bio_X509(read(pki.ca_cert).get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx.get()), ca.get()), 1);
    // SSL_VERIFY_PEER alone would let a client without a certificate through; the second flag
    // makes its absence fail the handshake.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  }
  return ctx;
}

// Serves one TLS session on `conn`: answers the first message with "echo:"
// and the message, then ends the session. A failed handshake just ends it.
void ServeEcho(SSL_CTX* ctx, confignet::Conn conn) {
  // The session only borrows the descriptor. As a parameter, `conn` outlives the local session, so
  // the socket stays open until the session is freed.
  auto [ssl, err] = internal::NewSession(ctx, conn.fd());
  if (err || SSL_accept(ssl.get()) != 1) return;
  std::array<char, 64> buf{};
  std::size_t n = 0;
  // One read is enough for the short message the test sends: "hello" arrives as a single record, n
  // is 5 and the reply is "echo:hello".
  if (SSL_read_ex(ssl.get(), buf.data(), buf.size(), &n) != 1) return;
  std::string reply = "echo:" + std::string(buf.data(), n);
  std::size_t written = 0;
  (void)SSL_write_ex(ssl.get(), reply.data(), reply.size(), &written);
  (void)SSL_shutdown(ssl.get());
}

struct Case {
  std::string name;
  TLSClientSetting setting;  // paths: "ca", "other-ca", "cert", "key" stand for the files
  std::string host;
  bool require_client_cert = false;
  std::string error{};  // a part of the expected error; empty for success
  int version = TLS1_2_VERSION;
  bool common_name_only = false;  // the server's certificate names the host in its CN only
};

TEST(TLSClientTest, HandshakesOnLoopback) {
  PKIFiles files;
  const Case cases[] = {
      {"verified by name", {{.CAFile = "ca"}}, "localhost"},
      {"verified by address", {{.CAFile = "ca"}}, "127.0.0.1"},
      {"server name override matching", {{.CAFile = "ca"}, false, false, "localhost"}, "127.0.0.2"},
      {"name only in the common name",
       {{.CAFile = "ca"}},
       "localhost",
       false,
       "tls: failed to verify certificate: hostname mismatch",
       TLS1_2_VERSION,
       /*common_name_only=*/true},
      {"name only in the common name, verification skipped",
       {{.CAFile = "ca"}, false, /*InsecureSkipVerify=*/true},
       "localhost",
       false,
       "",
       TLS1_2_VERSION,
       /*common_name_only=*/true},
      {"name mismatch",
       {{.CAFile = "ca"}},
       "db.test",
       false,
       "tls: failed to verify certificate: hostname mismatch"},
      {"server name override mismatch",
       {{.CAFile = "ca"}, false, false, "db.test"},
       "localhost",
       false,
       "tls: failed to verify certificate: hostname mismatch"},
      {"address mismatch",
       {{.CAFile = "ca"}},
       "127.0.0.2",
       false,
       "tls: failed to verify certificate: IP address mismatch"},
      {"untrusted CA",
       {{.CAFile = "other-ca"}},
       "localhost",
       false,
       "tls: failed to verify certificate: unable to get local issuer certificate"},
      {"system roots do not trust the test CA",
       {{}},
       "localhost",
       false,
       "tls: failed to verify certificate: unable to get local issuer certificate"},
      {"skip verification", {{}, false, /*InsecureSkipVerify=*/true}, "db.test"},
      {"no name to verify",
       {{.CAFile = "ca"}},
       "",
       false,
       "tls: no server name to verify the certificate against"},
      {"client certificate",
       {{.CAFile = "ca", .CertFile = "cert", .KeyFile = "key"}},
       "localhost",
       /*require_client_cert=*/true},
      {"client certificate missing", {{.CAFile = "ca"}}, "localhost", true, "tls: handshake: "},
      {"TLS 1.3",
       {{.CAFile = "ca", .MinVersion = "1.3", .MaxVersion = "1.3"}},
       "localhost",
       false,
       "",
       TLS1_3_VERSION},
      {"min above max",
       {{.CAFile = "ca", .MinVersion = "1.3"}},
       "localhost",
       false,
       "tls: handshake: "},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the table is const and the placeholder names must be replaced by real paths
    // before loading.
    TLSClientSetting setting = c.setting;
    for (std::string* path : {&setting.CAFile, &setting.CertFile, &setting.KeyFile}) {
      *path = files.Resolve(*path);
    }
    auto [config, err] = setting.LoadTLSConfig();
    // Loading must succeed in every row, including those that expect an error: the expected
    // failures belong to the handshake.
    ASSERT_FALSE(err) << err.message();
    ASSERT_TRUE(config.has_value());

    // Port 0 lets the system pick a free port, which Addr() then reports for dialling.
    auto [listener, lerr] = confignet::NetAddr{"127.0.0.1:0", "tcp"}.Listen();
    ASSERT_FALSE(lerr) << lerr.message();
    // Dialling before accepting works on one thread because the kernel completes the TCP
    // connection in the listener's backlog.
    auto [client_sock, derr] = confignet::NetAddr{listener.Addr(), "tcp"}.Dial();
    ASSERT_FALSE(derr) << derr.message();
    confignet::testing::BoundBlockingCalls(listener.fd());
    auto [server_sock, aerr] = listener.Accept();
    ASSERT_FALSE(aerr) << aerr.message();
    confignet::testing::BoundBlockingCalls(client_sock.fd());
    confignet::testing::BoundBlockingCalls(server_sock.fd());
    std::shared_ptr<SSL_CTX> server_ctx = ServerContext(c.require_client_cert, c.common_name_only);
    // Client blocks during the handshake, so the server needs its own thread. It holds a raw
    // context pointer; being declared after `server_ctx`, the thread is joined before that context
    // is released, also when an assertion returns early.
    std::jthread server(ServeEcho, server_ctx.get(), std::move(server_sock));

    auto [conn, herr] = config->Client(std::move(client_sock), c.host);
    if (!c.error.empty()) {
      ASSERT_TRUE(herr);
      EXPECT_THAT(herr.message(), HasSubstr(c.error));
      EXPECT_FALSE(conn.valid());
      continue;
    }
    ASSERT_FALSE(herr) << herr.message();
    EXPECT_EQ(SSL_version(conn.ssl()), c.version);
    ASSERT_FALSE(conn.Write("hello"));
    std::string got;
    std::array<char, 64> buf{};
    // Reads until the closing message, since a read may return only part of the reply. A
    // connection cut without that message would be an error, not 0.
    for (;;) {
      auto [n, rerr] = conn.Read(buf);
      ASSERT_FALSE(rerr) << rerr.message();
      if (n == 0) break;  // the server ended the session cleanly
      got.append(buf.data(), n);
    }
    EXPECT_EQ(got, "echo:hello");
    EXPECT_FALSE(conn.Close());
  }
}

}  // namespace
}  // namespace ambrel::configtls
