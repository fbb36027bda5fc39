/*
 * Reads certificates and private keys from PEM files and pairs them. LoadX509KeyPair runs
 * LoadChain, then LoadKey, then compares the leaf's public key with the private key; the first
 * failure ends the load. Both loaders walk their file through ForEachPEMBlock, with a callback
 * that picks blocks by name and says whether to go on. Failures are reported in this package's own
 * words, so OpenSSL's queue is emptied along the way.
 */
#include "config/configtls/pem.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <climits>

#include "platform/fs/file.h"

namespace ambrel::configtls::internal {

void ForEachPEMBlock(std::string_view pem, const std::function<bool(const PEMBlock&)>& fn) {
  // The memory BIO takes an int length. A larger input yields no blocks, which the loaders then
  // report as missing PEM data.
  if (pem.size() > static_cast<std::size_t>(INT_MAX)) return;
  BIOPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return;
  for (;;) {
    std::size_t before = BIO_ctrl_pending(bio.get());
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) {
      // The end of the input, or a block that does not decode: go on after
      // it as long as the reader advanced, so every later block is seen.
      std::size_t after = BIO_ctrl_pending(bio.get());
      // A bad block that takes the pending count from 900 to 400 leads to another try; going from
      // 400 to 400 ends the loop, which would otherwise spin forever.
      if (after == 0 || after >= before) break;
      continue;
    }
    // The block only points into these buffers, so `fn` must parse or copy what it wants to keep.
    PEMBlock block{
        name, header != nullptr && header[0] != '\0', {data, static_cast<std::size_t>(len)}};
    bool more = fn(block);
    OPENSSL_clear_free(data, static_cast<std::size_t>(len));
    OPENSSL_free(header);
    OPENSSL_free(name);
    if (!more) break;
  }
  // The reader reports the end of the input as an error; it means nothing here.
  ERR_clear_error();
}

X509Ptr ParseCertificate(std::span<const unsigned char> der) {
  if (der.size() > static_cast<std::size_t>(LONG_MAX)) return nullptr;
  const unsigned char* p = der.data();
  // d2i_X509 moves `p` past the bytes it used: a 700-byte certificate in a 702-byte input leaves
  // `p` two short of the end and is refused.
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (cert && p != der.data() + der.size()) cert.reset();  // trailing bytes
  ERR_clear_error();
  return cert;
}

namespace {

// "EC PRIVATE KEY" matches by its ending, while the bare name has no leading space and needs its
// own test. "ENCRYPTED PRIVATE KEY" matches too, which lets LoadKey report it as encrypted instead
// of missing.
bool IsPrivateKeyBlock(std::string_view name) {
  return name == "PRIVATE KEY" || name.ends_with(" PRIVATE KEY");
}

Result<std::vector<X509Ptr>> LoadChain(const std::string& path) {
  auto [pem, err] = fs::ReadFile(path);
  if (err) return err;
  std::vector<X509Ptr> chain;
  bool bad = false;
  ForEachPEMBlock(pem, [&](const PEMBlock& block) {
    if (block.name != "CERTIFICATE") return true;
    X509Ptr cert = ParseCertificate(block.der);
    if (!cert) {
      // One bad certificate fails the whole file, even when good ones came before it.
      bad = true;
      return false;
    }
    chain.push_back(std::move(cert));
    return true;
  });
  if (bad) return errors::New("tls: failed to parse certificate in " + path);
  if (chain.empty()) return errors::New("tls: failed to find any certificate PEM data in " + path);
  return chain;
}

Result<EVPKeyPtr> LoadKey(const std::string& path) {
  auto [pem, err] = fs::ReadFile(path);
  if (err) return err;
  enum class Outcome { kMissing, kEncrypted, kUnparsable, kLoaded } outcome = Outcome::kMissing;
  EVPKeyPtr key;
  ForEachPEMBlock(pem, [&](const PEMBlock& block) {
    if (!IsPrivateKeyBlock(block.name)) return true;
    // PKCS#8 encryption names the block; the legacy form marks it in headers.
    // Either would need a password, which is never asked for.
    if (block.name == "ENCRYPTED PRIVATE KEY" || block.has_headers) {
      outcome = Outcome::kEncrypted;
      return false;
    }
    const unsigned char* p = block.der.data();
    key.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(block.der.size())));
    if (key && p != block.der.data() + block.der.size()) key.reset();
    outcome = key ? Outcome::kLoaded : Outcome::kUnparsable;
    return false;
  });
  // The file's text still holds the key in PEM form, so it is wiped here, ahead of every return
  // below.
  OPENSSL_cleanse(pem.data(), pem.size());
  ERR_clear_error();
  switch (outcome) {
    case Outcome::kLoaded:
      return key;
    case Outcome::kEncrypted:
      return errors::New("tls: private key in " + path +
                         " is encrypted; encrypted keys are not supported");
    case Outcome::kUnparsable:
      return errors::New("tls: failed to parse private key in " + path);
    case Outcome::kMissing:
      break;
  }
  return errors::New("tls: failed to find any private key PEM data in " + path);
}

}  // namespace

Result<KeyPair> LoadX509KeyPair(const std::string& cert_path, const std::string& key_path) {
  auto [chain, err] = LoadChain(cert_path);
  if (err) return err;
  auto [key, kerr] = LoadKey(key_path);
  if (kerr) return kerr;
  // `front()` needs a non-empty chain, which LoadChain guarantees by failing when it finds no
  // certificate.
  if (X509_check_private_key(chain.front().get(), key.get()) != 1) {
    ERR_clear_error();
    return errors::New("tls: private key does not match public key");
  }
  return KeyPair{std::move(chain), std::move(key)};
}

}  // namespace ambrel::configtls::internal
