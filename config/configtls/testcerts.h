// Certificates and keys for tests, made with OpenSSL at run time so that no
// private key is ever stored in the source tree.
#ifndef AMBREL_CONFIG_CONFIGTLS_TESTCERTS_H_
#define AMBREL_CONFIG_CONFIGTLS_TESTCERTS_H_

#include <string>

namespace ambrel::configtls::testcerts {

// A small public-key infrastructure, every member in PEM form. The leaf
// certificate is signed by `ca_cert`, names DNS "localhost" and IP
// 127.0.0.1, and serves both servers and clients.
struct PKI {
  std::string ca_cert;        // self-signed certificate authority
  std::string other_ca_cert;  // an unrelated self-signed authority
  std::string leaf_cert;
  // Signed by `ca_cert` for the leaf's key, naming localhost only in its
  // subject's common name, with no subject-alternative name at all.
  std::string common_name_only_cert;
  std::string leaf_key;                   // PKCS#8 ("PRIVATE KEY")
  std::string leaf_key_traditional;       // the same key as "EC PRIVATE KEY"
  std::string leaf_key_encrypted;         // the same key, encrypted PKCS#8
  std::string leaf_key_legacy_encrypted;  // the same key, legacy encrypted form
  std::string other_key;                  // belongs to no certificate
};

// The process's one PKI, made on first use.
const PKI& Get();

// A fresh directory under the system's temporary directory, removed with its
// contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to the file `name` in the directory and returns its path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

}  // namespace ambrel::configtls::testcerts

#endif  // AMBREL_CONFIG_CONFIGTLS_TESTCERTS_H_
