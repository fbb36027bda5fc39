/*
 * Runs TLS over a connected socket through a custom BIO. NewSession ties a session to the
 * descriptor, and OpenSSL then calls SockRead and SockWrite for its I/O. TLSConn's Read and Write
 * clear the error queue and errno before each OpenSSL call, since SSL_get_error looks at the queue
 * and SessionError at both; a stale entry would be blamed on the wrong operation.
 */
#include "config/configtls/tlsconn.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace ambrel::configtls {

namespace internal {

namespace {

// OpenSSL's own socket I/O writes with write(2), which raises SIGPIPE when
// the peer has gone; this one sends with MSG_NOSIGNAL instead. The descriptor
// is the BIO's data; the BIO does not own it.
int FdOf(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

int SockWrite(BIO* bio, const char* data, int len) {
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::send(FdOf(bio), data, static_cast<std::size_t>(len), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    // The retry flag tells OpenSSL that the socket is merely not ready; without it, -1 counts as a
    // real failure.
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(bio);
    return -1;
  }
}

int SockRead(BIO* bio, char* buf, int len) {
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::recv(FdOf(bio), buf, static_cast<std::size_t>(len), 0);
    if (n > 0) return static_cast<int>(n);
    if (n == 0) {
      // The flag lets SockCtrl answer a later BIO_CTRL_EOF query, by which OpenSSL tells the end
      // of the stream from a failed read.
      BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(bio);
    return -1;
  }
}

long SockCtrl(BIO* bio, int cmd, long, void*) {
  switch (cmd) {
    case BIO_CTRL_FLUSH:
      // Nothing is buffered here, but OpenSSL flushes during the handshake and takes any result
      // below 1 as a failure.
      return 1;
    case BIO_CTRL_EOF:
      return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
    default:
      return 0;
  }
}

int SockCreate(BIO* bio) {
  // OpenSSL refuses I/O on a BIO not marked as initialised. The descriptor follows in NewSession,
  // before any I/O.
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* SocketMethod() {
  // One method table serves all sessions and is kept for the life of the process. A failure to
  // make it is kept as well, so every later NewSession fails too.
  static const BIO_METHOD* method = [] {
    int index = BIO_get_new_index();
    if (index == -1) return static_cast<BIO_METHOD*>(nullptr);
    BIO_METHOD* m =
        BIO_meth_new(index | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "stream socket");
    if (m == nullptr) return m;
    BIO_meth_set_write(m, SockWrite);
    BIO_meth_set_read(m, SockRead);
    BIO_meth_set_ctrl(m, SockCtrl);
    BIO_meth_set_create(m, SockCreate);
    return m;
  }();
  return method;
}

}  // namespace

Result<SSLPtr> NewSession(SSL_CTX* ctx, int fd) {
  SSLPtr ssl(SSL_new(ctx));
  if (!ssl) return OpenSSLError("tls: SSL_new");
  const BIO_METHOD* method = SocketMethod();
  BIO* bio = method != nullptr ? BIO_new(method) : nullptr;
  if (bio == nullptr) return OpenSSLError("tls: BIO_new");
  // The descriptor's number is stored in the pointer itself, so there is no memory to release with
  // the BIO.
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
  SSL_set_bio(ssl.get(), bio, bio);  // the session owns the BIO from here on
  return ssl;
}

// Must directly follow the failed call, with that call's `rc`. errno is saved first because the
// calls below may change it.
Error SessionError(std::string_view what, SSL* ssl, int rc) {
  int saved_errno = errno;
  switch (SSL_get_error(ssl, rc)) {
    case SSL_ERROR_SYSCALL:
      // The most specific cause wins: the queue, then errno, and with neither, the peer ended the
      // stream without a closing message.
      if (ERR_peek_error() != 0) return OpenSSLError(what);
      if (saved_errno != 0) {
        return errors::New(std::string(what) + ": " + std::system_category().message(saved_errno));
      }
      return errors::New(std::string(what) + ": connection closed unexpectedly");
    case SSL_ERROR_ZERO_RETURN:
      ERR_clear_error();
      return errors::New(std::string(what) + ": connection closed by peer");
    default:
      return OpenSSLError(what);
  }
}

}  // namespace internal

// Returns 0 when the peer has sent its TLS closing message, and also for an empty `buf`. A stream
// cut off without that message is an error, so truncated data is not mistaken for a complete
// reply.
Result<std::size_t> TLSConn::Read(std::span<char> buf) {
  if (!ssl_) return errors::New("tls: read on a closed connection");
  if (buf.empty()) return std::size_t{0};
  ERR_clear_error();
  errno = 0;
  std::size_t n = 0;
  int rc = SSL_read_ex(ssl_.get(), buf.data(), buf.size(), &n);
  if (rc == 1) return n;
  if (SSL_get_error(ssl_.get(), rc) == SSL_ERROR_ZERO_RETURN) return std::size_t{0};
  return internal::SessionError("tls: read", ssl_.get(), rc);
}

Error TLSConn::Write(std::string_view data) {
  if (!ssl_) return errors::New("tls: write on a closed connection");
  while (!data.empty()) {
    ERR_clear_error();
    errno = 0;
    std::size_t n = 0;
    int rc = SSL_write_ex(ssl_.get(), data.data(), data.size(), &n);
    if (rc != 1) return internal::SessionError("tls: write", ssl_.get(), rc);
    // If a call takes 4 of 10 bytes, the next one starts at the fifth. Empty data sends nothing
    // and succeeds.
    data.remove_prefix(n);
  }
  return Error();
}

Error TLSConn::Close() {
  if (!ssl_) return errors::New("tls: close of a closed connection");
  ERR_clear_error();
  // One closing message is enough; the peer's answer is not awaited.
  (void)SSL_shutdown(ssl_.get());
  ERR_clear_error();
  // The closing message needs an open socket, so the session goes first and the connection after
  // it. A null `ssl_` also marks the object as closed for later calls.
  ssl_.reset();
  return conn_.Close();
}

}  // namespace ambrel::configtls
