/*
 * Builds an error from the oldest entry in OpenSSL's queue; where OpenSSL has no text for the
 * reason, its number stands in, as in "error 123".
 */
#include "config/configtls/ossl.h"

#include <openssl/err.h>

#include <string>

namespace ambrel::configtls::internal {

Error OpenSSLError(std::string_view what) {
  std::string text(what);
  text += ": ";
  unsigned long code = ERR_get_error();
  if (code == 0) {
    text += "unknown error";
  } else {
    const char* reason = ERR_reason_error_string(code);
    text += reason != nullptr ? reason : "error " + std::to_string(ERR_GET_REASON(code));
  }
  ERR_clear_error();
  return errors::New(std::move(text));
}

}  // namespace ambrel::configtls::internal
