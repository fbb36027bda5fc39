// A loaded TLS client configuration: an OpenSSL context with the trusted
// roots, the client certificate and the version bounds, plus the server name
// and the verification switch, ready to make TLS connections.
#ifndef AMBREL_CONFIG_CONFIGTLS_TLSCONFIG_H_
#define AMBREL_CONFIG_CONFIGTLS_TLSCONFIG_H_

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/confignet/socket.h"
#include "config/configtls/tlsconn.h"
#include "platform/errors/error.h"

namespace ambrel::configtls {

struct TLSSetting;
struct TLSClientSetting;

// Made by `TLSClientSetting::LoadTLSConfig`. Copies share one OpenSSL
// context, which is safe to use from several threads at once as long as
// nobody changes it through `ctx()`. A default-constructed value is empty.
class TLSConfig {
 public:
  TLSConfig() = default;

  bool valid() const noexcept { return ctx_ != nullptr; }

  // The OpenSSL context, for callers that drive OpenSSL themselves; a change
  // made through it is seen by every copy.
  SSL_CTX* ctx() const noexcept { return ctx_.get(); }

  // The trusted roots loaded from the CA file, or null when the system's
  // trusted roots apply.
  const X509_STORE* RootCAs() const noexcept;
  // The client certificate presented to servers that ask for one, or null.
  X509* Certificate() const noexcept;
  // The lowest and highest TLS protocol versions allowed (0x0303 is TLS 1.2).
  std::uint16_t MinVersion() const noexcept;
  std::uint16_t MaxVersion() const noexcept;
  // The name that the server's certificate is verified against; empty means
  // the host that was dialled.
  const std::string& ServerName() const noexcept { return server_name_; }
  // True when the server's certificate chain and name are not verified.
  bool InsecureSkipVerify() const noexcept { return insecure_skip_verify_; }

  // Runs a TLS client handshake over `conn` and returns the secured
  // connection. `host` is the host that `conn` was dialled to (without the
  // port): it is sent as the server name indication and, unless `ServerName()`
  // is set, it is the name the certificate must carry. Unless
  // `InsecureSkipVerify()`, the handshake fails when the server's chain does
  // not lead to a trusted root or does not name the server in a
  // subject-alternative-name entry (a DNS entry for a name, an IP entry for an
  // address); the subject's common name is never taken for the server's name.
  Result<TLSConn> Client(confignet::Conn conn, std::string_view host) const;

 private:
  friend struct TLSSetting;
  friend struct TLSClientSetting;

  std::shared_ptr<SSL_CTX> ctx_;
  bool own_roots_ = false;  // the context's store holds the CA file's pool
  std::string server_name_;
  bool insecure_skip_verify_ = false;
};

}  // namespace ambrel::configtls

#endif  // AMBREL_CONFIG_CONFIGTLS_TLSCONFIG_H_
