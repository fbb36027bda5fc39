/*
 * Generates certificates and keys as PEM text for TLS tests, and provides a temporary directory to
 * write them into. `Make` creates two self-signed authorities, two leaf certificates that the
 * first one signs for a single shared key, and a key that belongs to none of them. `Get` runs it
 * on first use and returns the same set from then on, so tests in one process share their key
 * material. A failing step ends the process through `Require`.
 */
#include "config/configtls/testcerts.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace ambrel::configtls::testcerts {

namespace {

// Test set-up has no way to recover from a failing OpenSSL call.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "testcerts: %s failed\n", what);
    std::abort();
  }
}

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
struct BIOFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "EVP_EC_gen");
  return key;
}

// Builds the extension from OpenSSL's textual form. The context supplies what the text refers to:
// "hash" is computed from the public key of `cert`, and "keyid:always" copies the subject key
// identifier of `issuer`, so both must be set beforehand.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // Clears the context's configuration database pointer, which `X509V3_set_ctx` does not touch.
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Require(ext != nullptr, "X509V3_EXT_conf_nid");
  Require(X509_add_ext(cert, ext, -1) == 1, "X509_add_ext");
  // `X509_add_ext` stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `cn`, signed by `issuer` (itself when null);
// a leaf also carries the subject-alternative names `san` unless it is null.
Cert NewCert(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, long serial,
             const char* san = nullptr) {
  Cert cert(X509_new());
  X509* c = cert.get();
  Require(c != nullptr, "X509_new");
  Require(X509_set_version(c, X509_VERSION_3) == 1, "X509_set_version");
  Require(ASN1_INTEGER_set(X509_get_serialNumber(c), serial) == 1, "ASN1_INTEGER_set");
  // Starting an hour in the past tolerates small clock differences; the end lies 24 hours after
  // the call, so the certificate is valid for 25 hours in total.
  Require(X509_gmtime_adj(X509_getm_notBefore(c), -3600) != nullptr, "notBefore");
  Require(X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600) != nullptr, "notAfter");
  Require(X509_set_pubkey(c, key) == 1, "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(c);
  Require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(cn), -1, -1, 0) == 1,
          "X509_NAME_add_entry_by_txt");
  // A null `issuer` decides both the self-signature and the authority extensions; `issuer_key` is
  // ignored then.
  const bool is_ca = issuer == nullptr;
  X509* signer = is_ca ? c : issuer;
  Require(X509_set_issuer_name(c, X509_get_subject_name(signer)) == 1, "X509_set_issuer_name");
  AddExtension(c, signer, NID_subject_key_identifier, "hash");
  if (is_ca) {
    AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(c, signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(c, signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(c, signer, NID_ext_key_usage, "serverAuth,clientAuth");
    if (san != nullptr) AddExtension(c, signer, NID_subject_alt_name, san);
  }
  // Signing comes last because the signature covers every field and extension set above.
  // `X509_sign` returns the signature's size, hence the comparison with zero.
  Require(X509_sign(c, is_ca ? key : issuer_key, EVP_sha256()) > 0, "X509_sign");
  return cert;
}

// Runs `write` on a memory BIO and returns what it wrote.
template <class Write>
std::string ToPEM(Write write) {
  std::unique_ptr<BIO, BIOFree> bio(BIO_new(BIO_s_mem()));
  Require(bio != nullptr, "BIO_new");
  Require(write(bio.get()) == 1, "PEM_write");
  char* data = nullptr;
  long len = BIO_get_mem_data(bio.get(), &data);
  // `data` points into the BIO's own buffer and has no terminating zero, so it is copied by length
  // before `bio` is freed.
  return std::string(data, static_cast<std::size_t>(len));
}

constexpr char kPassword[] = "test password";

PKI Make() {
  Key ca_key = NewKey();
  Cert ca = NewCert("Test CA", ca_key.get(), nullptr, nullptr, 1);
  Key other_ca_key = NewKey();
  Cert other_ca = NewCert("Other Test CA", other_ca_key.get(), nullptr, nullptr, 2);
  Key leaf_key = NewKey();
  Cert leaf =
      NewCert("localhost", leaf_key.get(), ca.get(), ca_key.get(), 3, "DNS:localhost,IP:127.0.0.1");
  // Same name, key and issuer as `leaf`, but without alternative names: "localhost" appears only
  // in the common name. The serial differs because an issuer must not repeat one.
  Cert common_name_only = NewCert("localhost", leaf_key.get(), ca.get(), ca_key.get(), 4);
  Key other_key = NewKey();

  auto cert_pem = [](X509* c) { return ToPEM([c](BIO* b) { return PEM_write_bio_X509(b, c); }); };
  auto key_pem = [](EVP_PKEY* k) {
    return ToPEM([k](BIO* b) {
      return PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    });
  };
  auto* pass = reinterpret_cast<unsigned char*>(const_cast<char*>(kPassword));
  // Leaves out the terminating zero: the array has 14 bytes, the password 13.
  const int pass_len = static_cast<int>(sizeof kPassword - 1);
  EVP_PKEY* k = leaf_key.get();

  PKI pki;
  pki.ca_cert = cert_pem(ca.get());
  pki.other_ca_cert = cert_pem(other_ca.get());
  pki.leaf_cert = cert_pem(leaf.get());
  pki.common_name_only_cert = cert_pem(common_name_only.get());
  pki.leaf_key = key_pem(k);
  pki.leaf_key_traditional = ToPEM([k](BIO* b) {
    return PEM_write_bio_PrivateKey_traditional(b, k, nullptr, nullptr, 0, nullptr, nullptr);
  });
  // Encrypted PKCS#8: the block's type itself says that the key is encrypted.
  pki.leaf_key_encrypted = ToPEM([&](BIO* b) {
    return PEM_write_bio_PKCS8PrivateKey(b, k, EVP_aes_128_cbc(), const_cast<char*>(kPassword),
                                         pass_len, nullptr, nullptr);
  });
  // Legacy encryption keeps the plain key's block type and announces the cipher in header lines
  // before the data.
  pki.leaf_key_legacy_encrypted = ToPEM([&](BIO* b) {
    return PEM_write_bio_PrivateKey_traditional(b, k, EVP_aes_128_cbc(), pass, pass_len, nullptr,
                                                nullptr);
  });
  pki.other_key = key_pem(other_key.get());
  return pki;
}

}  // namespace

// The local static is initialised once, even with concurrent callers, and the reference stays
// valid until the program exits.
const PKI& Get() {
  static const PKI pki = Make();
  return pki;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "configtls-XXXXXX").string();
  // `mkdtemp` replaces the X's in place, so `pattern` holds the real directory name afterwards.
  Require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = std::move(pattern);
}

TempDir::~TempDir() { std::filesystem::remove_all(path_); }

// Returns the full path, ready for a file setting. Binary mode keeps the bytes unchanged, and
// writing the same name again replaces the earlier content.
std::string TempDir::Write(const std::string& name, const std::string& content) const {
  std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary);
  out << content;
  Require(out.good(), "writing a test file");
  return file;
}

}  // namespace ambrel::configtls::testcerts
