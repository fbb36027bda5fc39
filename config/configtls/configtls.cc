/*
 * Turns the TLS fields of a client's settings into an OpenSSL context. The public call first
 * decides whether TLS is wanted at all, then has the base settings read the CA file, the
 * certificate with its key, and the version bounds; faults found there are reported before a
 * context exists. After that it records the server name and applies the choice of verification.
 * Each layer puts its own prefix before the error it received.
 */
#include "config/configtls/configtls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdint>
#include <utility>

#include "config/configtls/ossl.h"
#include "config/configtls/pem.h"
#include "platform/fs/file.h"
#include "platform/text/path.h"
#include "platform/text/quote.h"

namespace ambrel::configtls {

namespace {

// Texts must match exactly: "1.3" is accepted, "TLS1.3" is not.
constexpr std::pair<std::string_view, std::uint16_t> tlsVersions[] = {
    {"1.0", TLS1_VERSION},
    {"1.1", TLS1_1_VERSION},
    {"1.2", TLS1_2_VERSION},
    {"1.3", TLS1_3_VERSION},
};

// The protocol version of a version text; the empty text is TLS 1.2.
Result<std::uint16_t> convertVersion(std::string_view v) {
  if (v.empty()) return std::uint16_t{TLS1_2_VERSION};
  for (const auto& [text, version] : tlsVersions) {
    if (text == v) return version;
  }
  return errors::New("unsupported TLS version: " + text::Quote(v));
}

// A pool of every PEM certificate in the file at `caPath`.
Result<internal::X509StorePtr> loadCert(const std::string& caPath) {
  // Only the read uses the cleaned path; the messages built here keep the path as configured.
  auto [pem, err] = fs::ReadFile(text::CleanPath(caPath));
  if (err) return errors::Wrapf("failed to load CA " + caPath + ": ", err);
  internal::X509StorePtr pool(X509_STORE_new());
  if (!pool) return internal::OpenSSLError("X509_STORE_new");
  int added = 0;
  internal::ForEachPEMBlock(pem, [&](const internal::PEMBlock& block) {
    // Blocks of other types, or with PEM headers, are passed over instead of failing the whole
    // file.
    if (block.name != "CERTIFICATE" || block.has_headers) return true;
    internal::X509Ptr cert = internal::ParseCertificate(block.der);
    if (cert && X509_STORE_add_cert(pool.get(), cert.get()) == 1) ++added;
    return true;
  });
  // Skipped certificates may have left entries in OpenSSL's error queue, which a later failure
  // must not pick up.
  ERR_clear_error();
  // One usable certificate is enough: a broken block followed by a good one gives 1 and succeeds.
  if (added == 0) return errors::New("failed to parse CA " + caPath);
  return pool;
}

// Puts the certificate chain and its key into `ctx`.
Error UseKeyPair(SSL_CTX* ctx, const internal::KeyPair& pair) {
  // The first certificate becomes the context's own and the rest its chain, so `pair.chain` must
  // not be empty. The context takes its own references, so `pair` may be destroyed afterwards.
  bool ok = SSL_CTX_use_certificate(ctx, pair.chain.front().get()) == 1;
  for (std::size_t i = 1; ok && i < pair.chain.size(); ++i) {
    ok = SSL_CTX_add1_chain_cert(ctx, pair.chain[i].get()) == 1;
  }
  ok = ok && SSL_CTX_use_PrivateKey(ctx, pair.key.get()) == 1;
  return ok ? Error() : internal::OpenSSLError("tls");
}

// Key files are never decrypted: a password prompt would block on the
// terminal, so any request for one is refused.
int RefusePassword(char*, int, int, void*) { return -1; }

}  // namespace

Result<TLSConfig> TLSSetting::loadTLSConfig() const {
  ERR_clear_error();
  internal::X509StorePtr pool;
  if (!CAFile.empty()) {
    auto [loaded, err] = loadCert(CAFile);
    if (err) return errors::Wrapf("failed to load CA CertPool: ", err);
    pool = std::move(loaded);
  }

  // The two sides differ exactly when one file is given without the other.
  if (CertFile.empty() != KeyFile.empty()) {
    return errors::New(
        "for auth via TLS, either both certificate and key must be supplied, or neither");
  }
  std::optional<internal::KeyPair> pair;
  if (!CertFile.empty()) {
    auto [loaded, err] =
        internal::LoadX509KeyPair(text::CleanPath(CertFile), text::CleanPath(KeyFile));
    if (err) return errors::Wrapf("failed to load TLS cert and key: ", err);
    pair = std::move(loaded);
  }

  auto [min, min_err] = convertVersion(MinVersion);
  if (min_err) return errors::Wrapf("invalid TLS min_version: ", min_err);
  auto [max, max_err] = convertVersion(MaxVersion);
  if (max_err) return errors::Wrapf("invalid TLS max_version: ", max_err);

  TLSConfig config;
  // Attaching the deleter at once means that every early return below frees the context.
  config.ctx_.reset(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  SSL_CTX* ctx = config.ctx_.get();
  if (ctx == nullptr) return internal::OpenSSLError("tls: SSL_CTX_new");
  SSL_CTX_set_default_passwd_cb(ctx, RefusePassword);
  if (pool) {
    config.own_roots_ = true;
    SSL_CTX_set_cert_store(ctx, pool.release());  // the context owns the pool from here on
  } else if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
    return internal::OpenSSLError("tls: loading the system's trusted roots");
  }
  if (pair) {
    if (Error err = UseKeyPair(ctx, *pair)) {
      return errors::Wrapf("failed to load TLS cert and key: ", err);
    }
  }
  // The bounds are taken as given, also when the lowest exceeds the highest.
  if (SSL_CTX_set_min_proto_version(ctx, min) != 1 ||
      SSL_CTX_set_max_proto_version(ctx, max) != 1) {
    return internal::OpenSSLError("tls: setting the protocol versions");
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  return config;
}

Result<std::optional<TLSConfig>> TLSClientSetting::LoadTLSConfig() const {
  // This returns before any other field is looked at, so even a MinVersion of "9.9" passes here.
  if (Insecure && CAFile.empty()) return std::optional<TLSConfig>();
  auto [config, err] = loadTLSConfig();
  if (err) return errors::Wrapf("failed to load TLS config: ", err);
  config.server_name_ = ServerName;
  config.insecure_skip_verify_ = InsecureSkipVerify;
  // Replaces the mode set by `loadTLSConfig`, so that the context agrees with the flag recorded
  // above.
  SSL_CTX_set_verify(config.ctx(), InsecureSkipVerify ? SSL_VERIFY_NONE : SSL_VERIFY_PEER, nullptr);
  return std::optional<TLSConfig>(std::move(config));
}

}  // namespace ambrel::configtls
