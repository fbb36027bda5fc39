/*
 * Reports what a shared OpenSSL context holds and uses it to secure a connection. Client settles
 * the server name, creates a session on the connection's descriptor, sets the name to announce and
 * to check, and only then runs the handshake. The getters that read the context give null or 0 for
 * an empty configuration.
 */
#include "config/configtls/tlsconfig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cerrno>

#include "platform/errors/check.h"

namespace ambrel::configtls {

namespace {

bool IsIPAddress(const std::string& host) {
  in6_addr addr{};
  return ::inet_pton(AF_INET, host.c_str(), &addr) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), &addr) == 1;
}

}  // namespace

const X509_STORE* TLSConfig::RootCAs() const noexcept {
  // A context has a certificate store in any case, so `own_roots_` decides whether it counts as
  // loaded from a CA file.
  return ctx_ && own_roots_ ? SSL_CTX_get_cert_store(ctx_.get()) : nullptr;
}

X509* TLSConfig::Certificate() const noexcept {
  return ctx_ ? SSL_CTX_get0_certificate(ctx_.get()) : nullptr;
}

std::uint16_t TLSConfig::MinVersion() const noexcept {
  return ctx_ ? static_cast<std::uint16_t>(SSL_CTX_get_min_proto_version(ctx_.get())) : 0;
}

std::uint16_t TLSConfig::MaxVersion() const noexcept {
  return ctx_ ? static_cast<std::uint16_t>(SSL_CTX_get_max_proto_version(ctx_.get())) : 0;
}

Result<TLSConn> TLSConfig::Client(confignet::Conn conn, std::string_view host) const {
  AMBREL_CHECK(valid(), "TLSConfig::Client on an empty configuration");
  if (!conn.valid()) return errors::New("tls: no connection to secure");
  const std::string name = server_name_.empty() ? std::string(host) : server_name_;
  // OpenSSL gets the name as a C string, which would end at the NUL: "a\0b" would be checked as
  // just "a".
  if (name.find('\0') != std::string::npos) {
    return errors::New("tls: server name holds a NUL byte");
  }
  if (name.empty() && !insecure_skip_verify_) {
    return errors::New("tls: no server name to verify the certificate against");
  }

  ERR_clear_error();
  auto [ssl, err] = internal::NewSession(ctx_.get(), conn.fd());
  if (err) return err;
  // Server name indication carries DNS names only, never address literals.
  if (!name.empty() && !IsIPAddress(name) &&
      SSL_set_tlsext_host_name(ssl.get(), name.c_str()) != 1) {
    return internal::OpenSSLError("tls: server name indication");
  }
  if (!insecure_skip_verify_) {
    // An address literal is checked against the certificate's IP entries,
    // any other name against its DNS entries only: a name that the
    // certificate carries only in its subject's common name does not count.
    SSL_set_hostflags(ssl.get(),
                      X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (SSL_set1_host(ssl.get(), name.c_str()) != 1) {
      return internal::OpenSSLError("tls: server name");
    }
  }

  // SessionError reads errno, so a value left by an earlier call must not survive to here.
  errno = 0;
  int rc = SSL_connect(ssl.get());
  if (rc != 1) {
    // The verification result is looked at first because it gives the precise cause, such as an
    // expired certificate, where the handshake error is generic.
    long verify = SSL_get_verify_result(ssl.get());
    if (!insecure_skip_verify_ && verify != X509_V_OK) {
      ERR_clear_error();
      return errors::New(std::string("tls: failed to verify certificate: ") +
                         X509_verify_cert_error_string(verify));
    }
    return internal::SessionError("tls: handshake", ssl.get(), rc);
  }
  // The session only borrows the descriptor, so the connection has to travel with it.
  return TLSConn(std::move(conn), std::move(ssl));
}

}  // namespace ambrel::configtls
