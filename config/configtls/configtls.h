// The TLS block of a component's configuration: trusted roots, the client's
// certificate and key, the allowed protocol versions, and the client
// switches; with its conversion into a TLS client configuration.
#ifndef AMBREL_CONFIG_CONFIGTLS_CONFIGTLS_H_
#define AMBREL_CONFIG_CONFIGTLS_CONFIGTLS_H_

#include <optional>
#include <string>
#include <string_view>

#include "config/configtls/tlsconfig.h"
#include "platform/errors/error.h"

namespace ambrel::configtls {

// Configuration keys of the fields below; the keys of `TLSSetting` sit at the
// same level as those of `TLSClientSetting`.
inline constexpr std::string_view kCAFileKey = "ca_file";
inline constexpr std::string_view kCertFileKey = "cert_file";
inline constexpr std::string_view kKeyFileKey = "key_file";
inline constexpr std::string_view kMinVersionKey = "min_version";
inline constexpr std::string_view kMaxVersionKey = "max_version";
inline constexpr std::string_view kInsecureKey = "insecure";
inline constexpr std::string_view kInsecureSkipVerifyKey = "insecure_skip_verify";
inline constexpr std::string_view kServerNameKey = "server_name_override";

struct TLSSetting {
  // PEM file of the certificate authorities to trust; empty means the
  // system's trusted roots.
  std::string CAFile{};
  // PEM files of the client certificate (with any intermediates after it)
  // and of its private key; both or neither. An encrypted key is refused.
  std::string CertFile{};
  std::string KeyFile{};
  // Lowest and highest TLS version: "1.0", "1.1", "1.2" or "1.3"; empty
  // means "1.2" for either bound, so TLS 1.3 needs an explicit maximum.
  std::string MinVersion{};
  std::string MaxVersion{};

 protected:
  // The configuration these fields describe, with verification of the
  // server on and no server name set. Errors name the field at fault.
  Result<TLSConfig> loadTLSConfig() const;
};

struct TLSClientSetting : TLSSetting {
  // No TLS at all, unless a CA file is given.
  bool Insecure = false;
  // Accept any server certificate, without verifying its chain or name.
  bool InsecureSkipVerify = false;
  // The name the server's certificate must carry, in place of the host dialled.
  std::string ServerName{};

  // The TLS client configuration of these settings, or none when the
  // connection is to be made without TLS (`Insecure` without a CA file).
  // Nothing partial is returned on error.
  Result<std::optional<TLSConfig>> LoadTLSConfig() const;
};

}  // namespace ambrel::configtls

#endif  // AMBREL_CONFIG_CONFIGTLS_CONFIGTLS_H_
