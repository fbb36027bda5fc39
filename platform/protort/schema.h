// The type-erased description of a schema: files, records, fields, one-ofs
// and enumerations.
//
// Every object here is a constant made at compile time from a record's typed
// field table (fields.h) and lives for the whole process. The registry, the
// descriptor emitter and by-name look-ups work on these; code that reads or
// writes record values works on the typed tables instead.
#ifndef AMBREL_PLATFORM_PROTORT_SCHEMA_H_
#define AMBREL_PLATFORM_PROTORT_SCHEMA_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::protort {

struct RecordInfo;
struct EnumInfo;
struct FileInfo;
struct CodecErrors;

// Schema types, numbered as in the descriptor format.
enum class Type : uint8_t {
  kDouble = 1,
  kFloat = 2,
  kInt64 = 3,
  kUint64 = 4,
  kInt32 = 5,
  kFixed64 = 6,
  kFixed32 = 7,
  kBool = 8,
  kString = 9,
  kMessage = 11,
  kBytes = 12,
  kUint32 = 13,
  kEnum = 14,
  kSfixed32 = 15,
  kSfixed64 = 16,
  kSint32 = 17,
  kSint64 = 18,
};

// Wire types of the binary encoding.
enum class WireType : uint8_t { kVarint = 0, kFixed64 = 1, kBytes = 2, kFixed32 = 5 };

// The wire type of one value of a schema type (a packed list as a whole is kBytes).
constexpr WireType WireTypeOf(Type t) {
  switch (t) {
    case Type::kDouble:
    case Type::kFixed64:
    case Type::kSfixed64:
      return WireType::kFixed64;
    case Type::kFloat:
    case Type::kFixed32:
    case Type::kSfixed32:
      return WireType::kFixed32;
    case Type::kString:
    case Type::kMessage:
    case Type::kBytes:
      return WireType::kBytes;
    default:
      return WireType::kVarint;
  }
}

// How a field is held in its record.
enum class Holding : uint8_t {
  kSingular,     // a number, flag, enumeration value, text, or bytes (Slice<uint8_t>)
  kEmbedded,     // a record held by value; always present (non-nullable)
  kIdentifier,   // an identifier value held by value (bytes with a custom type)
  kPointerList,  // std::vector<std::unique_ptr<T>> of separately stored records
  kValueList,    // std::vector<T> of records stored inline (non-nullable)
  kScalarList,   // Slice<T> of numbers
  kOneofMember,  // the single field of a one-of member: a value, bytes, or a
                 // std::unique_ptr<T> to a record (which may be null)
};

// One schema field. One-of members appear as fields of their record, at the
// one-of's place, with `oneof_index` set.
struct FieldInfo {
  int32_t number = 0;
  std::string_view name{};       // schema name: "start_time_unix_nano"
  std::string_view json_name{};  // JSON name: "startTimeUnixNano"
  Type type = Type::kInt32;
  Holding holding = Holding::kSingular;
  int32_t oneof_index = -1;
  bool packed = false;
  bool non_nullable = false;
  std::string_view custom_type{};              // identifier fields: the value type's name
  const RecordInfo& (*record)() = nullptr;     // kMessage: the field's record type
  const EnumInfo& (*enumeration)() = nullptr;  // kEnum: the field's enumeration

  constexpr bool repeated() const {
    return holding == Holding::kPointerList || holding == Holding::kValueList ||
           holding == Holding::kScalarList;
  }
  // The wire type of the field as written: kBytes for packed lists.
  constexpr WireType wire_type() const { return packed ? WireType::kBytes : WireTypeOf(type); }
};

struct OneofInfo {
  std::string_view name{};  // schema name: "value", "data"
};

// A range of reserved field numbers, both ends included.
struct ReservedRange {
  int32_t start = 0;
  int32_t end = 0;
};

struct EnumValueInfo {
  int32_t number = 0;
  std::string_view name{};
};

struct EnumInfo {
  // The registered name; a nested enumeration joins its parent with "_":
  // "ambrel.proto.trace.v1.Span_SpanKind".
  std::string_view full_name{};
  // The dotted schema name: "ambrel.proto.trace.v1.Span.SpanKind".
  std::string_view schema_name{};
  std::span<const EnumValueInfo> values{};  // in schema order
  const FileInfo& (*file)() = nullptr;

  // The name of a value, or nothing when the enumeration has no such value.
  std::optional<std::string_view> NameOf(int32_t number) const;
  // The value of a name (compared byte for byte), or nothing.
  std::optional<int32_t> ValueOf(std::string_view name) const;
};

// The name of a value, or its signed decimal text when the enumeration lacks it.
std::string EnumString(const EnumInfo& e, int32_t number);

// The value-to-name and name-to-value tables of one enumeration
// (`AggregationTemporality_name`, `AggregationTemporality_value`).
class EnumNameMap {
 public:
  constexpr explicit EnumNameMap(std::span<const EnumValueInfo> values) : values_(values) {}
  std::optional<std::string_view> Find(int32_t number) const;
  size_t size() const { return values_.size(); }

 private:
  std::span<const EnumValueInfo> values_{};
};

class EnumValueMap {
 public:
  constexpr explicit EnumValueMap(std::span<const EnumValueInfo> values) : values_(values) {}
  std::optional<int32_t> Find(std::string_view name) const;
  size_t size() const { return values_.size(); }

 private:
  std::span<const EnumValueInfo> values_{};
};

struct RecordInfo {
  std::string_view full_name{};  // "ambrel.proto.metrics.v1.ExponentialHistogramDataPoint.Buckets"
  std::string_view type_name{};  // the C++ type: "ExponentialHistogramDataPoint_Buckets"
  const FileInfo& (*file)() = nullptr;
  std::span<const FieldInfo> fields{};              // declaration order
  std::span<const OneofInfo> oneofs{};              // by one-of index
  std::span<const RecordInfo* const> nested{};      // nested records, schema order
  std::span<const EnumInfo* const> nested_enums{};  // nested enumerations, schema order
  std::span<const ReservedRange> reserved{};
  bool deprecated = false;

  // The schema's own short name ("Buckets").
  std::string_view name() const;
  // The field with this schema name or JSON name, or null.
  const FieldInfo* FindField(std::string_view name_or_json_name) const;
  const FieldInfo* FieldByNumber(int32_t number) const;
};

// An extension field that a schema file declares (the generator options).
struct ExtensionInfo {
  std::string_view extendee{};  // ".google.protobuf.FieldOptions"
  FieldInfo field{};
};

struct FileInfo {
  std::string_view path{};                       // "ambrel/proto/metrics/v1/metrics.proto"
  std::string_view package{};                    // "ambrel.proto.metrics.v1"
  std::span<const std::string_view> imports{};   // in order
  std::span<const RecordInfo* const> records{};  // top-level records, schema order
  std::span<const EnumInfo* const> enums{};      // top-level enumerations, schema order
  std::span<const ExtensionInfo> extensions{};
  std::string_view cpp_namespace{};  // the language package option
  // The gzip-compressed descriptor, built once on first use.
  std::span<const uint8_t> (*compressed_descriptor)() = nullptr;
  // The binary reader's error values of the package (CodecErrorsOf<file>).
  const CodecErrors& (*codec_errors)() = nullptr;
};

// The index path of a record or enumeration within its file: its position
// among the file's top-level records (enumerations), then among its parent's
// nested ones. Empty when the file does not list it.
std::vector<int> IndexPath(const RecordInfo& r);
std::vector<int> IndexPath(const EnumInfo& e);

// What `Descriptor` of a record (or `EnumDescriptor` of an enumeration) gives:
// the file's compressed descriptor, shared and read-only, and a new index path.
struct DescriptorRef {
  std::span<const uint8_t> bytes{};
  std::vector<int> path;
};

DescriptorRef DescriptorOf(const RecordInfo& r);
DescriptorRef DescriptorOf(const EnumInfo& e);

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_SCHEMA_H_
