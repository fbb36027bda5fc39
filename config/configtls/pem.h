// PEM blocks, certificates and key pairs, for the loading code of this package.
#ifndef AMBREL_CONFIG_CONFIGTLS_PEM_H_
#define AMBREL_CONFIG_CONFIGTLS_PEM_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/configtls/ossl.h"
#include "platform/errors/error.h"

namespace ambrel::configtls::internal {

struct PEMBlock {
  std::string_view name;  // the type after "BEGIN", such as "CERTIFICATE"
  bool has_headers;       // "Name: value" lines before the data (legacy encryption uses them)
  std::span<const unsigned char> der;  // the decoded data
};

// Calls `fn` for each PEM block of `pem`, in order, until it returns false.
// Blocks whose data does not decode are skipped. The decoded data is wiped
// after each call, since it may be a private key.
void ForEachPEMBlock(std::string_view pem, const std::function<bool(const PEMBlock&)>& fn);

// The certificate in `der`; null unless `der` is exactly one certificate.
X509Ptr ParseCertificate(std::span<const unsigned char> der);

struct KeyPair {
  std::vector<X509Ptr> chain;  // the leaf first, then the certificates that follow it
  EVPKeyPtr key;               // the leaf's private key
};

// Loads a certificate chain (every "CERTIFICATE" block of the certificate
// file) and the private key of its leaf (the first private-key block of the
// key file), and checks that the two belong together. An encrypted key is
// refused with an error; no password is ever asked for.
Result<KeyPair> LoadX509KeyPair(const std::string& cert_path, const std::string& key_path);

}  // namespace ambrel::configtls::internal

#endif  // AMBREL_CONFIG_CONFIGTLS_PEM_H_
