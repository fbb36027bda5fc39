/*
 * Splits a network address at its last colon and joins the parts again. Splitting first settles
 * where the host ends, by brackets or by that colon, and then looks for stray brackets in the
 * rest; joining adds brackets under the same rule, a colon in the host.
 */
#include "platform/text/hostport.h"

namespace ambrel::text {

namespace {

// An empty address is left out of the message, so that it does not begin with "address : ".
Error AddressError(std::string_view address, std::string_view why) {
  std::string message;
  if (!address.empty()) {
    message += "address ";
    message += address;
    message += ": ";
  }
  message += why;
  return errors::New(std::move(message));
}

constexpr std::string_view kMissingPort = "missing port in address";
constexpr std::string_view kTooManyColons = "too many colons in address";

}  // namespace

Result<std::pair<std::string, std::string>> SplitHostPort(std::string_view address) {
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return AddressError(address, kMissingPort);

  std::string_view host;
  size_t no_open_from = 0;   // no '[' may appear from here on
  size_t no_close_from = 0;  // no ']' may appear from here on
  // Reading the first character is fine here: a colon was found, so the address is not empty.
  if (address[0] == '[') {
    // The first ']' must stand just before the last ':'.
    const size_t close = address.find(']');
    if (close == std::string_view::npos) return AddressError(address, "missing ']' in address");
    // In "[::1]" the last colon lies inside the brackets, so this test must come before the
    // comparison with it.
    if (close + 1 == address.size()) return AddressError(address, kMissingPort);
    if (close + 1 != colon) {
      // "[::1]:80:90" has a colon right after the bracket, so there are too many; "[::1]x:80" has
      // other text there, so no port follows the host.
      return AddressError(address, address[close + 1] == ':' ? kTooManyColons : kMissingPort);
    }
    host = address.substr(1, close - 1);
    // Steps over the opening bracket, and the next line over its partner, so only extra ones are
    // reported.
    no_open_from = 1;
    no_close_from = close + 1;
  } else {
    host = address.substr(0, colon);
    // For "::1:5432" the host would be "::1", which is ambiguous without brackets.
    if (host.find(':') != std::string_view::npos) return AddressError(address, kTooManyColons);
  }
  if (address.find('[', no_open_from) != std::string_view::npos) {
    return AddressError(address, "unexpected '[' in address");
  }
  if (address.find(']', no_close_from) != std::string_view::npos) {
    return AddressError(address, "unexpected ']' in address");
  }
  return std::pair{std::string(host), std::string(address.substr(colon + 1))};
}

std::string JoinHostPort(std::string_view host, std::string_view port) {
  std::string out;
  // Room for two brackets and the colon.
  out.reserve(host.size() + port.size() + 3);
  const bool bracket = host.find(':') != std::string_view::npos;
  if (bracket) out += '[';
  out += host;
  if (bracket) out += ']';
  out += ':';
  out += port;
  return out;
}

}  // namespace ambrel::text
