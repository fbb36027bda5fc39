/*
 * Turns identifier bytes into quoted hex text and back, and copies their binary form, working on
 * spans so that the same code serves any identifier length; BytesID handles the empty identifier
 * itself before calling either writer.
 */
#include "model/internal/data/bytesid.h"

#include <algorithm>

namespace ambrel::data {

namespace {

const Error& ErrInvalidLength() {
  static const Error err = errors::New("invalid length for ID");
  return err;
}

const Error& ErrBufferTooShort() {
  static const Error err = errors::New("buffer is too short");
  return err;
}

}  // namespace

Result<std::string> marshalJSON(std::span<const uint8_t> id) {
  std::string out;
  out.reserve(2 * id.size() + 2);
  out += '"';
  out += text::HexEncode(id);
  out += '"';
  return out;
}

Error unmarshalJSON(std::span<uint8_t> dst, std::string_view src) {
  // Without the size test a lone quote would count as both ends, and the substr length would wrap
  // around.
  if (src.size() >= 2 && src.front() == '"' && src.back() == '"') {
    src = src.substr(1, src.size() - 2);
  }
  if (src.empty()) return Error();
  // Halving rounds down: 17 digits pass for 8 bytes, so HexDecodeInto reports the odd count.
  if (src.size() / 2 != dst.size()) return ErrInvalidLength();
  auto [n, err] = text::HexDecodeInto(dst, src);
  (void)n;
  if (!err) return Error();
  std::string message = "cannot unmarshal ID from string '";
  message.append(src).append("': ").append(err.message());
  return errors::Wrap(std::move(message), err);
}

Result<size_t> marshalBytes(std::span<uint8_t> dst, std::span<const uint8_t> src) {
  if (dst.size() < src.size()) return {size_t{0}, ErrBufferTooShort()};
  std::copy(src.begin(), src.end(), dst.begin());
  return src.size();
}

}  // namespace ambrel::data
