// Owning pointers to OpenSSL objects and the text of OpenSSL's errors, for
// the code of this package.
#ifndef AMBREL_CONFIG_CONFIGTLS_OSSL_H_
#define AMBREL_CONFIG_CONFIGTLS_OSSL_H_

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::configtls::internal {

template <auto FreeFn>
struct OsslFree {
  template <class T>
  void operator()(T* p) const noexcept {
    FreeFn(p);
  }
};

using BIOPtr = std::unique_ptr<BIO, OsslFree<BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, OsslFree<X509_free>>;
using EVPKeyPtr = std::unique_ptr<EVP_PKEY, OsslFree<EVP_PKEY_free>>;
using X509StorePtr = std::unique_ptr<X509_STORE, OsslFree<X509_STORE_free>>;
using SSLPtr = std::unique_ptr<SSL, OsslFree<SSL_free>>;

// "<what>: <reason>" with the reason of the oldest error on this thread's
// OpenSSL error queue (or "unknown error" when it is empty). The queue is
// emptied, so that no stale entry is reported by a later call.
Error OpenSSLError(std::string_view what);

}  // namespace ambrel::configtls::internal

#endif  // AMBREL_CONFIG_CONFIGTLS_OSSL_H_
