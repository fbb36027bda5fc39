// AttributeValue: the handle over one typed attribute value (an AnyValue
// record), and AttributeValueSlice, the value list of an array value.
//
// The member of the record's one-of decides the kind. A scalar member (text,
// integer, float, flag, bytes) is never changed once installed: every setter
// installs a new one. A map or array member refers to a container (which may
// be null, reading as empty) that belongs to this value alone. Byte storage is
// never copied: SetBytesVal keeps the Slice it is given, BytesVal hands out
// that storage, and copies of the value share it.
//
// A value (or a map or list) copied into a value that holds it, or into one
// nested inside it (a map into one of its own entries, at any depth), is read
// whole before the destination changes: the destination ends with a copy of
// the source as it was.
#ifndef AMBREL_MODEL_PDATA_ATTRIBUTE_VALUE_H_
#define AMBREL_MODEL_PDATA_ATTRIBUTE_VALUE_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/raw.h"
#include "platform/protort/slice.h"

namespace ambrel::pdata {

enum AttributeValueType : int32_t {
  AttributeValueTypeEmpty = 0,
  AttributeValueTypeString = 1,
  AttributeValueTypeInt = 2,
  AttributeValueTypeDouble = 3,
  AttributeValueTypeBool = 4,
  AttributeValueTypeMap = 5,
  AttributeValueTypeArray = 6,
  AttributeValueTypeBytes = 7,
};

// "EMPTY", "STRING", "INT", "DOUBLE", "BOOL", "MAP", "ARRAY", "BYTES"; "" for
// any other value.
std::string String(AttributeValueType t);
std::ostream& operator<<(std::ostream& os, AttributeValueType t);

class AttributeValue;
class AttributeMap;

namespace internal {

// Attribute values nest: a map or array value's container holds further
// values, so a list of values or entries can lie inside a list of its own type.
template <>
struct ListNesting<proto::common::v1::AnyValue> {
  static bool Holds(const std::vector<proto::common::v1::AnyValue>& elements, const void* p);
};
template <>
struct ListNesting<proto::common::v1::KeyValue> {
  static bool Holds(const std::vector<proto::common::v1::KeyValue>& entries, const void* p);
};

}  // namespace internal

// The elements of an array value; a value list of AnyValue records.
using AttributeValueSlice =
    internal::ValueSlice<proto::common::v1::AnyValue, AttributeValue, internal::Owned>;

class AttributeValue : public internal::HandleBase<AttributeValue, proto::common::v1::AnyValue>,
                       public internal::Owned {
 public:
  using HandleBase::HandleBase;

  // The kind of the member; Empty when there is none.
  AttributeValueType Type() const;

  // The member's value for a value of that kind, else the zero value (also
  // for a handle without a record, such as the miss of AttributeMap::Get).
  const std::string& StringVal() const { return protort::OrZero(orig).GetStringValue(); }
  int64_t IntVal() const { return protort::OrZero(orig).GetIntValue(); }
  double DoubleVal() const { return protort::OrZero(orig).GetDoubleValue(); }
  bool BoolVal() const { return protort::OrZero(orig).GetBoolValue(); }
  // The value's own byte storage (shared, not copied); null for other kinds.
  const protort::Slice<uint8_t>& BytesVal() const { return protort::OrZero(orig).GetBytesValue(); }

  // The entries of a map value's container. For any other kind, and for a map
  // value without a container, a new detached empty map: changes made through
  // it never reach this value.
  AttributeMap MapVal() const;
  // The same for an array value and its element list.
  AttributeValueSlice SliceVal() const;

  // Each installs a new member of that kind, dropping the former one (a map
  // or array container included).
  void SetStringVal(std::string_view v) const;
  void SetIntVal(int64_t v) const;
  void SetDoubleVal(double v) const;
  void SetBoolVal(bool v) const;
  void SetBytesVal(protort::Slice<uint8_t> v) const;

  // Makes dest's value a copy of this one. A map or array is copied deeply,
  // into dest's own container when dest already holds that kind with one;
  // a scalar is shared. Copying a value onto itself changes nothing. A copy
  // into an array value whose element list a RemoveIf is walking aborts,
  // whatever the source (internal/lists.h).
  void CopyTo(AttributeValue dest) const;

  // The same record is equal to itself; otherwise kinds and values compare
  // (floats by IEEE rules; null bytes equal empty bytes; a map's entries are
  // matched by the first entry of av with the same key; an array element that
  // is itself a map or array makes the arrays unequal).
  bool Equal(AttributeValue av) const;

  // The text form: strings as they are, integers and floats in positional
  // decimal ("NaN", "+Inf", "-Inf"), flags as "true"/"false", bytes in padded
  // base64, maps and arrays as compact JSON (keys sorted); "" for an empty
  // value and for a map or array that holds a NaN or an infinity.
  std::string AsString() const;
};

// A detached string value: the only public constructor of values.
AttributeValue NewAttributeValueString(std::string_view v);

// A detached empty list without storage.
AttributeValueSlice NewAttributeValueSlice();

namespace internal {

// The value copy of CopyTo between two records (src is only read).
void CopyAnyValue(proto::common::v1::AnyValue& src, proto::common::v1::AnyValue& dst);

// The same copies for a src and dst of which neither lies inside the other:
// the values and entry lists nested in a copy that has been checked already,
// and the attribute lists of records, which no value holds. They skip the
// search of both sides for the other.
void CopyDisjointValue(proto::common::v1::AnyValue& src, proto::common::v1::AnyValue& dst);
void CopyDisjointEntries(std::vector<proto::common::v1::KeyValue>& src,
                         std::vector<proto::common::v1::KeyValue>& dst);

// Whether p (the address of a value, or of an entry or element list) lies
// inside the container of v, at any depth.
bool ValueHolds(const proto::common::v1::AnyValue& v, const void* p);

// Dynamic values: of one value (a map by EntriesAsRaw, an array by
// ElementsAsRaw), of map entries (the last of a repeated key wins), and of
// array elements, room reserved for all, where a map or array element becomes
// the text "<Invalid array value>".
RawValue AnyValueAsRaw(const proto::common::v1::AnyValue& v);
RawMap EntriesAsRaw(const std::vector<proto::common::v1::KeyValue>& entries);
RawList ElementsAsRaw(const std::vector<proto::common::v1::AnyValue>& elements);

// AttributeValueSlice's plain list: ElementsAsRaw of its elements.
RawList asRaw(AttributeValueSlice s);

}  // namespace internal

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_ATTRIBUTE_VALUE_H_
