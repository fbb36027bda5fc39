// The errors of the JSON decoder beyond the tokenizer's syntax and
// end-of-input errors.
#ifndef AMBREL_MODEL_AWIRE_TYPE_ERROR_H_
#define AMBREL_MODEL_AWIRE_TYPE_ERROR_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/errors/error.h"
#include "platform/json/reader.h"
#include "platform/protort/schema.h"

namespace ambrel::awire {

// The error node of a JSON value that does not fit its field: the wrong kind
// of value, a number in the wrong form or out of range, text that is not what
// the field's type reads. Its text reads
//   cannot unmarshal <what was found> into field <Record>.<jsonName> of type <type>[: <why>]
// or, for the document itself, "cannot unmarshal <what> into <Record>".
class TypeError final : public errors::Node {
 public:
  TypeError(std::string message, Error cause)
      : Node(std::move(message)), cause_(std::move(cause)) {}
  std::span<const Error> Unwrap() const noexcept override {
    return cause_ ? std::span<const Error>(&cause_, 1) : std::span<const Error>();
  }
  std::string_view KindName() const noexcept override { return "json type"; }

 private:
  Error cause_;
};

// The name a record type has in messages: its package's last name, a point and
// its type name ("v1.NumberDataPoint", "v1.ExponentialHistogramDataPoint_Buckets").
std::string RecordDisplayName(const protort::RecordInfo& record);

namespace internal {

// Where a value is being read to, for messages.
struct FieldRef {
  const protort::RecordInfo& (*owner)() = nullptr;  // the record holding the field
  const protort::FieldInfo* field = nullptr;        // null: the record itself
  bool element = false;                             // one element of a list field
  std::string_view oneof{};                         // set (field null): the one-of itself
};

// A TypeError for the value of kind `found` written `raw` at `at`; `why`, when
// given, is appended after ": ", and `cause` stays reachable.
Error TypeErrorAt(const FieldRef& at, json::Kind found, std::string_view raw,
                  std::string_view why = {}, Error cause = {});

// "unknown field %q in %v".
Error UnknownFieldError(std::string_view key, const protort::RecordInfo& record);

// "unknown value %q for enum %s".
Error UnknownEnumValueError(std::string_view text, const protort::EnumInfo& enumeration);

}  // namespace internal

}  // namespace ambrel::awire

#endif  // AMBREL_MODEL_AWIRE_TYPE_ERROR_H_
