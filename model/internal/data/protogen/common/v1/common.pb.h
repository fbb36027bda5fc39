// The records of the schema package "ambrel.proto.common.v1"
// ("ambrel/proto/common/v1/common.proto"), shared by metrics, traces and logs:
// typed values, key/value lists and the instrumentation library.
//
// Records follow the record contract of platform/protort/record.h: public
// fields in schema order, getters that read a null record through
// protort::OrZero, and the operations declared by PROTORT_RECORD.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_COMMON_V1_COMMON_PB_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_COMMON_V1_COMMON_PB_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/errors/error.h"
#include "platform/protort/package.h"
#include "platform/protort/record.h"
#include "platform/protort/registry.h"
#include "platform/protort/slice.h"
#include "platform/protort/wire.h"

namespace ambrel::proto::common::v1 {

struct ArrayValue;
struct KeyValueList;
struct KeyValue;

// The members of the one-of `value` of AnyValue.
struct AnyValue_StringValue {
  std::string StringValue;
};
struct AnyValue_BoolValue {
  bool BoolValue = false;
};
struct AnyValue_IntValue {
  int64_t IntValue = 0;
};
struct AnyValue_DoubleValue {
  double DoubleValue = 0;
};
struct AnyValue_ArrayValue {
  std::unique_ptr<v1::ArrayValue> ArrayValue;  // may be null
};
struct AnyValue_KvlistValue {
  std::unique_ptr<KeyValueList> KvlistValue;  // may be null
};
struct AnyValue_BytesValue {
  protort::Slice<uint8_t> BytesValue;  // may be null
};

// No member (std::monostate) or one member record.
using isAnyValue_Value = std::variant<std::monostate, AnyValue_StringValue, AnyValue_BoolValue,
                                      AnyValue_IntValue, AnyValue_DoubleValue, AnyValue_ArrayValue,
                                      AnyValue_KvlistValue, AnyValue_BytesValue>;

// One typed value. A member holding a zero value is still set.
struct AnyValue {
  PROTORT_RECORD(AnyValue);

  isAnyValue_Value Value;

  const isAnyValue_Value& GetValue() const { return Value; }
  // The member's value when this member is set, else its zero value.
  const std::string& GetStringValue() const {
    return protort::OneofValue(Value, &AnyValue_StringValue::StringValue);
  }
  bool GetBoolValue() const { return protort::OneofValue(Value, &AnyValue_BoolValue::BoolValue); }
  int64_t GetIntValue() const { return protort::OneofValue(Value, &AnyValue_IntValue::IntValue); }
  double GetDoubleValue() const {
    return protort::OneofValue(Value, &AnyValue_DoubleValue::DoubleValue);
  }
  // The record referred to; null for another member, no member, or a null reference.
  const v1::ArrayValue* GetArrayValue() const {
    return protort::OneofRecord(Value, &AnyValue_ArrayValue::ArrayValue);
  }
  const KeyValueList* GetKvlistValue() const {
    return protort::OneofRecord(Value, &AnyValue_KvlistValue::KvlistValue);
  }
  // A null list for another member or no member.
  const protort::Slice<uint8_t>& GetBytesValue() const {
    return protort::OneofValue(Value, &AnyValue_BytesValue::BytesValue);
  }

  std::vector<const protort::FieldInfo*> XXX_OneofWrappers() const {
    return protort::OneofWrappers<AnyValue>();
  }
};

// A list of values stored inline.
struct ArrayValue {
  PROTORT_RECORD(ArrayValue);

  std::vector<AnyValue> Values;

  const std::vector<AnyValue>& GetValues() const { return Values; }
};

// A list of key/value pairs stored inline; keys need not be unique.
struct KeyValueList {
  PROTORT_RECORD(KeyValueList);

  std::vector<KeyValue> Values;

  const std::vector<KeyValue>& GetValues() const { return Values; }
};

struct KeyValue {
  PROTORT_RECORD(KeyValue);

  std::string Key;
  AnyValue Value;  // embedded, always present

  const std::string& GetKey() const { return Key; }
  const AnyValue& GetValue() const { return Value; }
};

// Deprecated in the schema; nothing uses it.
struct StringKeyValue {
  PROTORT_RECORD(StringKeyValue);

  std::string Key;
  std::string Value;

  const std::string& GetKey() const { return Key; }
  const std::string& GetValue() const { return Value; }
};

struct InstrumentationLibrary {
  PROTORT_RECORD(InstrumentationLibrary);

  std::string Name;
  std::string Version;

  const std::string& GetName() const { return Name; }
  const std::string& GetVersion() const { return Version; }
};

constexpr auto AnyValue::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Oneof(&AnyValue::Value, "value", 0,
            Member<kString>(&AnyValue_StringValue::StringValue, 1, "string_value", "stringValue"),
            Member<kBool>(&AnyValue_BoolValue::BoolValue, 2, "bool_value", "boolValue"),
            Member<kInt64>(&AnyValue_IntValue::IntValue, 3, "int_value", "intValue"),
            Member<kDouble>(&AnyValue_DoubleValue::DoubleValue, 4, "double_value", "doubleValue"),
            RecordMember(&AnyValue_ArrayValue::ArrayValue, 5, "array_value", "arrayValue"),
            RecordMember(&AnyValue_KvlistValue::KvlistValue, 6, "kvlist_value", "kvlistValue"),
            Member<kBytes>(&AnyValue_BytesValue::BytesValue, 7, "bytes_value", "bytesValue")),
  };
}

constexpr auto ArrayValue::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{ValueList(&ArrayValue::Values, 1, "values", "values")};
}

constexpr auto KeyValueList::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{ValueList(&KeyValueList::Values, 1, "values", "values")};
}

constexpr auto KeyValue::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kString>(&KeyValue::Key, 1, "key", "key"),
      Embedded(&KeyValue::Value, 2, "value", "value"),
  };
}

constexpr auto StringKeyValue::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kString>(&StringKeyValue::Key, 1, "key", "key"),
      Scalar<kString>(&StringKeyValue::Value, 2, "value", "value"),
  };
}

constexpr auto InstrumentationLibrary::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kString>(&InstrumentationLibrary::Name, 1, "name", "name"),
      Scalar<kString>(&InstrumentationLibrary::Version, 2, "version", "version"),
  };
}

// The binary reader's error values and byte-level codec operations of this
// package, named for it.
PROTORT_PACKAGE_CODEC_DECLARATIONS(Common);

// The schema file, and its registration (idempotent; registers its imports first).
const protort::FileInfo& File();
void RegisterSchema(protort::Registry& registry);

}  // namespace ambrel::proto::common::v1

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_COMMON_V1_COMMON_PB_H_
