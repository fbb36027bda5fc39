#include "platform/protort/text.h"

#include <charconv>

#include "platform/text/floats.h"
#include "platform/text/numbers.h"
#include "platform/text/quote.h"

namespace ambrel::protort {

namespace {

// The shortest round-trip digits of a 32-bit float (the shared float helper
// works on doubles, whose shortest form of a widened float has more digits).
void AppendFloat32(std::string& out, float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;  // 32 bytes hold every shortest form of a float
  out.append(buf, end);
}

}  // namespace

void TextWriter::Entry(std::string_view name) {
  if (!out_.empty()) out_ += ' ';
  out_ += name;
  out_ += ": ";
}

void TextWriter::Bool(std::string_view name, bool v) {
  Entry(name);
  out_ += v ? "true" : "false";
}

void TextWriter::Int(std::string_view name, int64_t v) {
  Entry(name);
  text::AppendInt(out_, v);
}

void TextWriter::Uint(std::string_view name, uint64_t v) {
  Entry(name);
  text::AppendUint(out_, v);
}

void TextWriter::Double(std::string_view name, double v) {
  Entry(name);
  text::AppendFloat(out_, v, 'g', -1);
}

void TextWriter::Float(std::string_view name, float v) {
  Entry(name);
  AppendFloat32(out_, v);
}

void TextWriter::Text(std::string_view name, std::string_view v) {
  Entry(name);
  text::AppendQuoted(out_, v);
}

void TextWriter::Bytes(std::string_view name, std::span<const uint8_t> v) {
  Entry(name);
  text::AppendQuoted(out_, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
}

void TextWriter::Word(std::string_view name, std::string_view v) {
  Entry(name);
  out_ += v;
}

void TextWriter::Nil(std::string_view name) {
  Entry(name);
  out_ += "<nil>";
}

bool TextWriter::Open(std::string_view name) {
  if (!out_.empty()) out_ += ' ';
  out_ += name;
  if (depth_ >= kMaxTextDepth) {
    out_ += " { ... }";
    return false;
  }
  out_ += " {";
  ++depth_;
  return true;
}

void TextWriter::Close() {
  out_ += " }";
  --depth_;
}

}  // namespace ambrel::protort
