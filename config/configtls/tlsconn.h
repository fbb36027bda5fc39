// A TLS connection over an owned stream socket.
#ifndef AMBREL_CONFIG_CONFIGTLS_TLSCONN_H_
#define AMBREL_CONFIG_CONFIGTLS_TLSCONN_H_

#include <openssl/ssl.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "config/confignet/socket.h"
#include "config/configtls/ossl.h"
#include "platform/errors/error.h"

namespace ambrel::configtls {

class TLSConfig;

// An established TLS session and the socket it runs over, both owned. Made by
// `TLSConfig::Client` once the handshake has succeeded; move-only.
class TLSConn {
 public:
  TLSConn() noexcept = default;

  bool valid() const noexcept { return ssl_ != nullptr; }
  // The session, for callers that need more of OpenSSL (peer certificate,
  // negotiated version); still owned by this connection.
  SSL* ssl() const noexcept { return ssl_.get(); }

  // Reads up to `buf.size()` bytes of application data and returns how many
  // arrived; 0 means the peer has ended the session cleanly (or `buf` is
  // empty). A connection cut without the peer's closing message is an error.
  Result<std::size_t> Read(std::span<char> buf);
  // Writes all of `data`.
  Error Write(std::string_view data);
  // Sends the closing message and closes the socket; the connection is empty
  // afterwards, also on error.
  Error Close();

 private:
  friend class TLSConfig;
  TLSConn(confignet::Conn conn, internal::SSLPtr ssl) noexcept
      : conn_(std::move(conn)), ssl_(std::move(ssl)) {}

  // Declared before the session, so that the session is freed first.
  confignet::Conn conn_;
  internal::SSLPtr ssl_;
};

namespace internal {

// A session reading and writing `fd` without ever raising SIGPIPE.
Result<SSLPtr> NewSession(SSL_CTX* ctx, int fd);

// The error of a failed TLS read, write or handshake step (`rc` being what the
// OpenSSL call returned).
Error SessionError(std::string_view what, SSL* ssl, int rc);

}  // namespace internal

}  // namespace ambrel::configtls

#endif  // AMBREL_CONFIG_CONFIGTLS_TLSCONN_H_
