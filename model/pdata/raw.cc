/*
 * Turns a dynamic value into JSON text by one recursive walk over its variant, which both entry
 * points share. AppendRawJSON hands text to its caller only when the writer reports success, while
 * PrintTo prints whatever was written and may add a note. Each call starts a writer of its own, so
 * an error in one value does not carry over to the next.
 */
#include "model/pdata/raw.h"

#include <ostream>
#include <type_traits>

#include "platform/json/writer.h"
#include "platform/text/base64.h"

namespace ambrel::pdata {

namespace {

void Write(json::Writer& w, const RawValue& v) {
  std::visit(
      [&w](const auto& x) {
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          w.Null();
        } else if constexpr (std::is_same_v<T, std::string>) {
          w.String(x);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          w.Int(x);
        } else if constexpr (std::is_same_v<T, double>) {
          w.Double(x);
        } else if constexpr (std::is_same_v<T, bool>) {
          w.Bool(x);
        } else if constexpr (std::is_same_v<T, protort::Slice<uint8_t>>) {
          // Null-ness decides, not length: an empty sequence that has storage is written as an
          // empty text.
          if (x.IsNull()) {
            w.Null();
          } else {
            w.String(text::Base64Encode(x.view()));
          }
        } else if constexpr (std::is_same_v<T, RawMap>) {
          w.BeginObject();
          for (const auto& [key, value] : x) {
            w.Key(key);
            Write(w, value);
          }
          w.EndObject();
        } else {
          // A kind newly added to the variant fails to compile here instead of being written as a
          // list.
          static_assert(std::is_same_v<T, RawList>);
          w.BeginArray();
          for (const RawValue& e : x) Write(w, e);
          w.EndArray();
        }
      },
      v.value);
}

}  // namespace

namespace internal {

bool AppendRawJSON(std::string& out, const RawValue& v) {
  json::Writer w;
  Write(w, v);
  // Checked before out is touched, so a NaN deep in a nested table leaves out as it was.
  if (!w.ok()) return false;
  out += w.Take();
  return true;
}

}  // namespace internal

void PrintTo(const RawValue& v, std::ostream* os) {
  json::Writer w;
  Write(w, v);
  *os << w.Take();
  if (!w.ok()) *os << " (a NaN or an infinity written as null)";
}

}  // namespace ambrel::pdata
