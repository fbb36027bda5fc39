/*
 * Tests the conversion of TLS settings into a client configuration, using real files written from
 * generated certificates and keys. A table pairs settings with either the exact error text or the
 * properties of the resulting configuration. Both sides may contain "$D", which is replaced by the
 * directory of the files just before use, because that path is known only at run time. Two further
 * tests cover the client switches and the nesting of wrapped errors.
 */
#include "config/configtls/configtls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <optional>
#include <string>

#include "config/configtls/testcerts.h"

namespace ambrel::configtls {
namespace {

// Replaces every "$D" in `s` with `dir`.
std::string Expand(std::string s, const std::string& dir) {
  // The search resumes after the inserted text, so a directory name that itself contains "$D"
  // cannot cause an endless loop. With "/tmp/a" as `dir`, "$D/x/../missing.pem" becomes
  // "/tmp/a/x/../missing.pem".
  for (std::size_t at = s.find("$D"); at != std::string::npos; at = s.find("$D", at + dir.size())) {
    s.replace(at, 2, dir);
  }
  return s;
}

// The generated certificates and keys as files, plus files that are not what
// their names promise.
class TLSFiles {
 public:
  TLSFiles() {
    const testcerts::PKI& pki = testcerts::Get();
    // The PEM framing is well formed but the content is no certificate, so this reaches the
    // certificate parser, whereas the "!!!!" file below already fails at the base64 step.
    const std::string not_der =
        "-----BEGIN CERTIFICATE-----\nAAECAw==\n-----END CERTIFICATE-----\n";
    dir_.Write("ca.pem", pki.ca_cert);
    // The leading text checks that anything outside the PEM blocks is ignored, and the second
    // certificate that reading goes on after the first.
    dir_.Write("two-cas.pem", "some text before\n" + pki.ca_cert + pki.other_ca_cert);
    dir_.Write("cert.pem", pki.leaf_cert);
    dir_.Write("chain.pem", pki.leaf_cert + pki.ca_cert);
    dir_.Write("key.pem", pki.leaf_key);
    // The same leaf key in another encoding, so it must still match the leaf certificate.
    dir_.Write("key-ec.pem", pki.leaf_key_traditional);
    dir_.Write("key-encrypted.pem", pki.leaf_key_encrypted);
    dir_.Write("key-legacy-encrypted.pem", pki.leaf_key_legacy_encrypted);
    // A readable key that does not belong to the leaf certificate, for the mismatch error.
    dir_.Write("other-key.pem", pki.other_key);
    dir_.Write("no-pem.pem", "not a certificate\n");
    dir_.Write("bad-base64.pem", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n");
    dir_.Write("not-der.pem", not_der);
    // The broken block comes first, so this file loads only if reading continues past a failure.
    dir_.Write("bad-then-good.pem", not_der + pki.ca_cert);
  }

  const std::string& dir() const { return dir_.path(); }

 private:
  testcerts::TempDir dir_;
};

// Counts every object in the store, which equals the number of certificates because the loader
// adds nothing else. The list is borrowed from the store and must not be freed.
int PoolSize(const X509_STORE* pool) { return sk_X509_OBJECT_num(X509_STORE_get0_objects(pool)); }

std::string SubjectCN(X509* cert) {
  // Zero-filled, so a certificate without a common name gives an empty string.
  char cn[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
  return cn;
}

// The defaults describe the result of empty settings: the system's roots, no client certificate
// and TLS 1.2 for both bounds. A row therefore names only what differs, and `{}` expects exactly
// these values.
struct Want {
  std::string error{};  // the full message; empty for success
  bool config = true;   // a configuration (not "no TLS")
  int pool = 0;         // certificates in the CA pool; 0 means the system's roots
  bool cert = false;    // a client certificate
  // 0x0303 is the protocol number of TLS 1.2; one less is 1.1 and one more is 1.3.
  std::uint16_t min = 0x0303;
  std::uint16_t max = 0x0303;
};

struct Case {
  std::string name;
  TLSClientSetting setting;  // paths may use "$D" for the directory
  Want want;
};

// `TLSClientSetting` has a base class, whose members cannot be named in a designated initializer.
// Taking the base part as a parameter lets the rows write `{.CAFile = ...}` and still set the
// switches.
TLSClientSetting Setting(TLSSetting tls, bool insecure = false, bool skip_verify = false,
                         std::string server_name = "") {
  return TLSClientSetting{std::move(tls), insecure, skip_verify, std::move(server_name)};
}

TEST(LoadTLSConfigTest, Table) {
  // Must stay alive through the whole loop, since every row that names a file reads it from this
  // directory.
  TLSFiles files;
  const std::string kPrefix = "failed to load TLS config: ";
  const std::string kBoth =
      "for auth via TLS, either both certificate and key must be supplied, or neither";
  // Rows with more than one fault pin the order of the checks: the CA file comes first, then the
  // pairing of certificate and key, then the versions. A lone key with version "1.4", for
  // instance, must report the pairing.
  const Case cases[] = {
      {"insecure without CA ignores everything else",
       Setting({.CertFile = "$D/cert.pem", .MinVersion = "9.9"}, /*insecure=*/true),
       {.config = false}},
      {"no fields: system roots, TLS 1.2 only", Setting({}), {}},
      {"insecure with a CA file is full TLS", Setting({.CAFile = "$D/ca.pem"}, true), {.pool = 1}},
      {"every certificate of the CA file", Setting({.CAFile = "$D/two-cas.pem"}), {.pool = 2}},
      {"a block that is no certificate is skipped",
       Setting({.CAFile = "$D/bad-then-good.pem"}),
       {.pool = 1}},
      {"the CA path is cleaned before reading",
       Setting({.CAFile = "$D/./absent-dir/..//ca.pem"}),
       {.pool = 1}},
      {"min 1.3 with max empty", Setting({.MinVersion = "1.3"}), {.min = 0x0304, .max = 0x0303}},
      {"max 1.3", Setting({.MaxVersion = "1.3"}), {.min = 0x0303, .max = 0x0304}},
      {"versions 1.0 and 1.1",
       Setting({.MinVersion = "1.0", .MaxVersion = "1.1"}),
       {.min = 0x0301, .max = 0x0302}},
      {"cert and key",
       Setting({.CertFile = "$D/cert.pem", .KeyFile = "$D/key.pem"}),
       {.cert = true}},
      {"chain and traditional key",
       Setting({.CertFile = "$D/./chain.pem", .KeyFile = "$D//key-ec.pem"}),
       {.cert = true}},

      {"missing CA file",
       Setting({.CAFile = "$D/x/../missing.pem"}),
       {.error = kPrefix + "failed to load CA CertPool: failed to load CA $D/x/../missing.pem: "
                           "open $D/missing.pem: No such file or directory"}},
      {"CA file without PEM",
       Setting({.CAFile = "$D/no-pem.pem"}),
       {.error = kPrefix + "failed to load CA CertPool: failed to parse CA $D/no-pem.pem"}},
      {"CA file with bad base64",
       Setting({.CAFile = "$D/bad-base64.pem"}),
       {.error = kPrefix + "failed to load CA CertPool: failed to parse CA $D/bad-base64.pem"}},
      {"CA file holding only a key",
       Setting({.CAFile = "$D/key.pem"}),
       {.error = kPrefix + "failed to load CA CertPool: failed to parse CA $D/key.pem"}},
      {"bad CA reported before a lone cert",
       Setting({.CAFile = "$D/no-pem.pem", .CertFile = "$D/cert.pem"}),
       {.error = kPrefix + "failed to load CA CertPool: failed to parse CA $D/no-pem.pem"}},
      {"lone cert", Setting({.CertFile = "$D/cert.pem"}), {.error = kPrefix + kBoth}},
      {"lone key reported before a bad version",
       Setting({.KeyFile = "$D/key.pem", .MinVersion = "1.4"}),
       {.error = kPrefix + kBoth}},
      {"missing cert file",
       Setting({.CertFile = "$D/none.pem", .KeyFile = "$D/key.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: open $D/none.pem: "
                           "No such file or directory"}},
      {"cert file without certificate",
       Setting({.CertFile = "$D/key.pem", .KeyFile = "$D/key.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: "
                           "tls: failed to find any certificate PEM data in $D/key.pem"}},
      {"cert file with a broken certificate",
       Setting({.CertFile = "$D/not-der.pem", .KeyFile = "$D/key.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: "
                           "tls: failed to parse certificate in $D/not-der.pem"}},
      {"key file without key",
       Setting({.CertFile = "$D/cert.pem", .KeyFile = "$D/cert.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: "
                           "tls: failed to find any private key PEM data in $D/cert.pem"}},
      {"mismatched key",
       Setting({.CertFile = "$D/cert.pem", .KeyFile = "$D/other-key.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: "
                           "tls: private key does not match public key"}},
      {"encrypted key",
       Setting({.CertFile = "$D/cert.pem", .KeyFile = "$D/key-encrypted.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: tls: private key in "
                           "$D/key-encrypted.pem is encrypted; encrypted keys are not supported"}},
      {"legacy encrypted key",
       Setting({.CertFile = "$D/cert.pem", .KeyFile = "$D/key-legacy-encrypted.pem"}),
       {.error = kPrefix + "failed to load TLS cert and key: tls: private key in "
                           "$D/key-legacy-encrypted.pem is encrypted; encrypted keys are not "
                           "supported"}},
      {"bad min version",
       Setting({.MinVersion = "1.4"}),
       {.error = kPrefix + R"(invalid TLS min_version: unsupported TLS version: "1.4")"}},
      {"min version is quoted",
       Setting({.MinVersion = "1.2\n\""}),
       {.error = kPrefix + R"(invalid TLS min_version: unsupported TLS version: "1.2\n\"")"}},
      {"bad max version",
       Setting({.MaxVersion = "TLS1.3"}),
       {.error = kPrefix + R"(invalid TLS max_version: unsupported TLS version: "TLS1.3")"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are constant, so the placeholders are filled in on a copy.
    TLSClientSetting setting = c.setting;
    for (std::string* path : {&setting.CAFile, &setting.CertFile, &setting.KeyFile}) {
      *path = Expand(*path, files.dir());
    }
    auto [config, err] = setting.LoadTLSConfig();
    if (!c.want.error.empty()) {
      // A failed ASSERT leaves the test function and skips the remaining rows, while a failed
      // EXPECT lets them run. ASSERT guards what later lines of the row depend on.
      ASSERT_TRUE(err);
      // The whole text is compared, so rewording any layer's prefix means changing the rows here
      // too.
      EXPECT_EQ(err.message(), Expand(c.want.error, files.dir()));
      // A failure must not hand out a configuration, not even an empty one that looks like "no
      // TLS".
      EXPECT_FALSE(config.has_value());
      continue;
    }
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(config.has_value(), c.want.config);
    // A row that expects no TLS ends here, as there is no configuration to inspect.
    if (!config) continue;
    ASSERT_TRUE(config->valid());
    if (c.want.pool == 0) {
      // A null pool is how the configuration says that it uses the system's roots.
      EXPECT_EQ(config->RootCAs(), nullptr);
    } else {
      ASSERT_NE(config->RootCAs(), nullptr);
      EXPECT_EQ(PoolSize(config->RootCAs()), c.want.pool);
    }
    if (c.want.cert) {
      ASSERT_NE(config->Certificate(), nullptr);
      // Reading the name shows that the leaf was installed, also for the file that holds the CA
      // certificate after it.
      EXPECT_EQ(SubjectCN(config->Certificate()), "localhost");
    } else {
      EXPECT_EQ(config->Certificate(), nullptr);
    }
    // Each bound is read back on its own: a minimum of "1.3" alone gives 0x0304 here and leaves
    // the maximum at 0x0303.
    EXPECT_EQ(config->MinVersion(), c.want.min);
    EXPECT_EQ(config->MaxVersion(), c.want.max);
    EXPECT_EQ(config->ServerName(), "");
    EXPECT_FALSE(config->InsecureSkipVerify());
    // No row sets `InsecureSkipVerify`, so verification must be on in the context itself and not
    // just in the recorded flag.
    EXPECT_EQ(SSL_CTX_get_verify_mode(config->ctx()), SSL_VERIFY_PEER);
  }
}

TEST(LoadTLSConfigTest, CopiesServerNameAndSkipVerification) {
  // `Insecure` stays false here, because true without a CA file would give no configuration to
  // inspect.
  auto [config, err] = Setting({}, false, /*skip_verify=*/true, "db.example").LoadTLSConfig();
  ASSERT_FALSE(err) << err.message();
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->ServerName(), "db.example");
  EXPECT_TRUE(config->InsecureSkipVerify());
  // The recorded flag alone would not change a handshake; the context's mode must follow it.
  EXPECT_EQ(SSL_CTX_get_verify_mode(config->ctx()), SSL_VERIFY_NONE);
}

// Walks the layers from the outside in: the public call's prefix, then the prefix naming the
// field, then the original error. Each cause must hold the message without the prefix of the layer
// around it.
TEST(LoadTLSConfigTest, WrappedErrorsKeepTheirCauses) {
  auto [config, err] = Setting({.MinVersion = "1.4"}).LoadTLSConfig();
  ASSERT_TRUE(err);
  const auto* outer = errors::KindOf<errors::WrappedNode>(err);
  // The lookup gives null for an error of another kind, so this must hold before the cause is
  // read.
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->cause().message(), R"(invalid TLS min_version: unsupported TLS version: "1.4")");
  const auto* inner = errors::KindOf<errors::WrappedNode>(outer->cause());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->cause().message(), R"(unsupported TLS version: "1.4")");
}

}  // namespace
}  // namespace ambrel::configtls
