/*
 * Writes compact JSON straight into a string, with no tree in between. Every value passes through
 * BeforeValue, which places the comma, while Open and Close keep a stack of closing brackets so
 * that a nesting mistake fails at the call that makes it. One first_ flag serves all levels, since
 * closing a container leaves the outer one non-empty. AppendString and AppendNumber keep no state
 * and work without a Writer.
 */
#include "platform/json/writer.h"

#include <cmath>

#include "platform/errors/check.h"
#include "platform/text/floats.h"
#include "platform/text/numbers.h"
#include "platform/text/utf8.h"

namespace ambrel::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes below 0x80 that need an escape.
constexpr bool NeedsEscape(unsigned char c) noexcept {
  return c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&';
}

void AppendEscapedASCII(std::string& out, unsigned char c) {
  // Characters with a one-letter escape; the others get \u00xx.
  constexpr std::string_view kShort("\"\\\n\r\t");
  constexpr std::string_view kLetters("\"\\nrt");
  const size_t k = kShort.find(static_cast<char>(c));
  if (k != std::string_view::npos) {
    out += '\\';
    out += kLetters[k];
    return;
  }
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

void AppendString(std::string& out, std::string_view s) {
  // Room for the text and two quotes; escapes may still make the string grow.
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Runs of plain ASCII are copied in one append, and only the byte that ends a run is looked at
    // more closely.
    size_t j = i;
    while (j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (c >= 0x80 || NeedsEscape(c)) break;
      ++j;
    }
    out.append(s, i, j - i);
    i = j;
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      AppendEscapedASCII(out, c);
      ++i;
      continue;
    }
    const text::Rune r = text::DecodeRune(s, i);
    if (r.invalid()) {
      out += "\\ufffd";
    } else if (r.value == 0x2028 || r.value == 0x2029) {
      out += r.value == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s, i, static_cast<size_t>(r.size));
    }
    i += static_cast<size_t>(r.size);
  }
  out += '"';
}

bool AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) return false;
  // signbit, unlike v < 0, also catches -0. The sign is written here, so the digits appended below
  // carry none.
  if (std::signbit(v)) out += '-';
  const text::ShortestDecimal d = text::Shortest(v);
  // Zero is tested by value, so its exponent does not matter. 1e20 has exponent 20 and is written
  // out in full, 1e21 is not.
  if (v == 0 || (d.exponent >= -6 && d.exponent < 21)) {
    text::AppendPositional(out, d.view(), d.exponent);
  } else {
    text::AppendExponential(out, d.view(), d.exponent, 1);
  }
  return true;
}

void Writer::BeforeValue() {
  // Key has already written the comma and colon and cleared first_, so its value needs neither.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  AMBREL_CHECK(!InObject(), "json::Writer: an object member needs a Key");
  // With no container open, a cleared first_ means that a top-level value was already written.
  AMBREL_CHECK(!open_.empty() || first_, "json::Writer: only one top-level value");
  if (!first_) out_ += ',';
  first_ = false;
}

void Writer::Open(char open, char close) {
  // This must come first: it places the comma by the state of the outer container, which the lines
  // below replace.
  BeforeValue();
  out_ += open;
  open_ += close;
  first_ = true;
}

void Writer::Close(char close) {
  AMBREL_CHECK(!open_.empty() && open_.back() == close && !after_key_,
               "json::Writer: End does not match an open container, or a Key has no value");
  out_ += close;
  open_.pop_back();
  // The closed container is now a value of the outer one, so in [[],1] the 1 gets its comma.
  first_ = false;
}

Writer& Writer::BeginObject() {
  Open('{', '}');
  return *this;
}

Writer& Writer::EndObject() {
  Close('}');
  return *this;
}

Writer& Writer::BeginArray() {
  Open('[', ']');
  return *this;
}

Writer& Writer::EndArray() {
  Close(']');
  return *this;
}

Writer& Writer::Key(std::string_view key) {
  AMBREL_CHECK(InObject() && !after_key_, "json::Writer: Key outside an object or twice");
  if (!first_) out_ += ',';
  first_ = false;
  AppendString(out_, key);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::String(std::string_view s) {
  BeforeValue();
  AppendString(out_, s);
  return *this;
}

Writer& Writer::Int(int64_t v) {
  BeforeValue();
  text::AppendInt(out_, v);
  return *this;
}

Writer& Writer::Uint(uint64_t v) {
  BeforeValue();
  text::AppendUint(out_, v);
  return *this;
}

Writer& Writer::Double(double v) {
  BeforeValue();
  if (!AppendNumber(out_, v)) {
    // Only the first error is kept; later ones still write null.
    if (!err_) {
      std::string message = "unsupported value: ";
      text::AppendFloat(message, v, 'g', -1);
      err_ = errors::New(std::move(message));
    }
    out_ += "null";
  }
  return *this;
}

Writer& Writer::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
  return *this;
}

Writer& Writer::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

Writer& Writer::Raw(std::string_view json) {
  BeforeValue();
  out_ += json;
  return *this;
}

std::string Writer::Take() {
  AMBREL_CHECK(open_.empty() && !after_key_, "json::Writer: Take with open containers");
  std::string out = std::move(out_);
  // A moved-from string has unspecified contents, so it is cleared before the writer is used
  // again.
  out_.clear();
  first_ = true;
  return out;
}

}  // namespace ambrel::json
