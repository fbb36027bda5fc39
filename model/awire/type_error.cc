/*
 * Builds the decoder's error texts. TypeErrorAt puts a message together from left to right: what
 * was found, the record and field it was meant for, the type expected there and, if given, the
 * reason; it then wraps text and cause in a TypeError. The two unknown-name errors carry text
 * alone, with no field and no cause. No state is kept between calls.
 */
#include "model/awire/type_error.h"

#include <memory>

#include "platform/text/quote.h"

namespace ambrel::awire {

namespace {

using protort::Type;

// Values longer than this are cut in messages.
constexpr size_t kMaxShownValue = 40;

// AppendTypeName handles records and enums itself, so "?" is only a fallback.
std::string_view ScalarTypeName(Type t) {
  switch (t) {
    case Type::kDouble:
      return "double";
    case Type::kFloat:
      return "float";
    case Type::kInt64:
      return "int64";
    case Type::kUint64:
      return "uint64";
    case Type::kInt32:
      return "int32";
    case Type::kFixed64:
      return "fixed64";
    case Type::kFixed32:
      return "fixed32";
    case Type::kBool:
      return "bool";
    case Type::kString:
      return "string";
    case Type::kBytes:
      return "bytes";
    case Type::kUint32:
      return "uint32";
    case Type::kSfixed32:
      return "sfixed32";
    case Type::kSfixed64:
      return "sfixed64";
    case Type::kSint32:
      return "sint32";
    case Type::kSint64:
      return "sint64";
    case Type::kMessage:
    case Type::kEnum:
      break;
  }
  return "?";
}

// A list of int64 reads "repeated int64", one element of it "int64". A custom type replaces the
// scalar name only: records and enums are tested first.
void AppendTypeName(std::string& out, const protort::FieldInfo& f, bool element) {
  if (f.repeated() && !element) out += "repeated ";
  if (f.type == Type::kMessage) {
    out += RecordDisplayName(f.record());
  } else if (f.type == Type::kEnum) {
    out += f.enumeration().full_name;
  } else if (f.custom_type.empty()) {
    out += ScalarTypeName(f.type);
  } else {
    out += f.custom_type;
  }
}

// "number 42.0", "string \"abc\"", "object": what was found, with the written
// form of a number or string (cut when long).
void AppendFound(std::string& out, json::Kind found, std::string_view raw) {
  out += json::KindName(found);
  if (found != json::Kind::kNumber && found != json::Kind::kString) return;
  // The size test keeps size() - 2 from wrapping round on a view too short to hold both quotes.
  if (found == json::Kind::kString && raw.size() >= 2) raw = raw.substr(1, raw.size() - 2);
  // Counted in bytes without the quotes: 40 are shown whole, 41 become 40 and "...".
  const bool cut = raw.size() > kMaxShownValue;
  if (cut) raw = raw.substr(0, kMaxShownValue);
  out += ' ';
  if (found == json::Kind::kString) {
    text::AppendQuoted(out, raw);
  } else {
    out += raw;
  }
  // Added after the closing quote, so the dots can't be taken for part of the value.
  if (cut) out += "...";
}

}  // namespace

std::string RecordDisplayName(const protort::RecordInfo& record) {
  std::string out;
  if (record.file != nullptr) {
    const std::string_view ns = record.file().cpp_namespace;
    // The last colon of "proto::metrics::v1" leaves "v1"; a namespace without colons is used
    // whole, and an empty one adds no point.
    const size_t colon = ns.rfind(':');
    out += colon == std::string_view::npos ? ns : ns.substr(colon + 1);
    if (!out.empty()) out += '.';
  }
  out += record.type_name;
  return out;
}

namespace internal {

Error TypeErrorAt(const FieldRef& at, json::Kind found, std::string_view raw, std::string_view why,
                  Error cause) {
  std::string message = "cannot unmarshal ";
  AppendFound(message, found, raw);
  message += " into ";
  const bool in_field = at.field != nullptr || !at.oneof.empty();
  if (in_field) message += "field ";
  // The owner is called in every case, so a FieldRef passed here must have it set, although it
  // defaults to null.
  message += RecordDisplayName(at.owner());
  if (at.field != nullptr) {
    message += '.';
    message += at.field->json_name;
    message += " of type ";
    AppendTypeName(message, *at.field, at.element);
  } else if (!at.oneof.empty()) {
    message += '.';
    message += at.oneof;
    message += " of type one-of";
  }
  if (!why.empty()) {
    message += ": ";
    message += why;
  }
  return Error(std::make_shared<TypeError>(std::move(message), std::move(cause)));
}

Error UnknownFieldError(std::string_view key, const protort::RecordInfo& record) {
  std::string message = "unknown field ";
  text::AppendQuoted(message, key);
  message += " in ";
  message += RecordDisplayName(record);
  return errors::New(std::move(message));
}

Error UnknownEnumValueError(std::string_view text, const protort::EnumInfo& enumeration) {
  std::string message = "unknown value ";
  text::AppendQuoted(message, text);
  message += " for enum ";
  message += enumeration.full_name;
  return errors::New(std::move(message));
}

}  // namespace internal

}  // namespace ambrel::awire
