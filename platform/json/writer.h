// Compact JSON output with HTML-safe escaping.
#ifndef AMBREL_PLATFORM_JSON_WRITER_H_
#define AMBREL_PLATFORM_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::json {

// Appends `s` as a JSON string literal, quotes included. Escapes: \" \\ \n \r \t;
// every other byte below 0x20 as \u00xx (lower-case hex, so \b is \u0008);
// < > & as \u003c \u003e \u0026; U+2028 and U+2029 as \u2028 and \u2029; each
// byte that is not part of valid UTF-8 (surrogates, overlong forms and values
// above U+10FFFF included) as \ufffd. Everything else is copied.
void AppendString(std::string& out, std::string_view s);

// Appends the number text of `v`: the fewest digits that read back as `v`,
// positional when |v| is 0 or in [1e-6, 1e21), otherwise in exponent form
// without padding ("1e-7", "1.5e-7", "1e+21"); -0 is "-0". Returns false, and
// appends nothing, for NaN and the infinities, which JSON cannot represent.
bool AppendNumber(std::string& out, double v);

// Builds one compact JSON text. Commas and colons are placed automatically;
// object members are written in the order given (a caller that wants sorted
// keys sorts them first). A non-finite `Double` records an error, writes null
// in its place and keeps going; check `ok()` or `err()` at the end.
//
//   json::Writer w;
//   w.BeginObject().Key("Type").String("INT64").Key("Value").Int(42).EndObject();
//   std::string text = w.Take();   // {"Type":"INT64","Value":42}
//
// Preconditions (checked): Begin and End calls pair up, a `Key` is given for
// every member inside an object and only there, and `Take` comes last.
class Writer {
 public:
  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view key);
  Writer& String(std::string_view s);
  Writer& Int(int64_t v);
  Writer& Uint(uint64_t v);
  Writer& Double(double v);
  Writer& Bool(bool v);
  Writer& Null();
  // Appends `json`, which must be one complete JSON value, as the next value.
  Writer& Raw(std::string_view json);

  bool ok() const noexcept { return !err_; }
  // The first error recorded ("unsupported value: NaN", "+Inf" or "-Inf").
  const Error& err() const noexcept { return err_; }

  // The text so far.
  const std::string& text() const noexcept { return out_; }
  // The finished text; the writer is left empty, `err()` is kept.
  std::string Take();

 private:
  void BeforeValue();
  void Open(char open, char close);
  void Close(char close);
  bool InObject() const noexcept { return !open_.empty() && open_.back() == '}'; }

  std::string out_;
  Error err_;
  std::string open_;   // the closing bracket of each open container, innermost last
  bool first_ = true;  // no value yet in the innermost container
  bool after_key_ = false;
};

}  // namespace ambrel::json

#endif  // AMBREL_PLATFORM_JSON_WRITER_H_
