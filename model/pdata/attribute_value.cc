#include "model/pdata/attribute_value.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>
#include <variant>
#include <vector>

#include "model/pdata/attribute_map.h"
#include "platform/text/base64.h"
#include "platform/text/enumname.h"
#include "platform/text/floats.h"
#include "platform/text/numbers.h"

namespace ambrel::pdata {

namespace v1 = proto::common::v1;

namespace {

// The kind of each alternative of the one-of, in the variant's order.
constexpr AttributeValueType kTypeOfIndex[] = {
    AttributeValueTypeEmpty, AttributeValueTypeString, AttributeValueTypeBool,
    AttributeValueTypeInt,   AttributeValueTypeDouble, AttributeValueTypeArray,
    AttributeValueTypeMap,   AttributeValueTypeBytes,
};
static_assert(std::size(kTypeOfIndex) == std::variant_size_v<v1::isAnyValue_Value>);

using internal::ElementsAsRaw;
using internal::EntriesAsRaw;

AttributeValueType TypeOf(const v1::AnyValue& v) { return kTypeOfIndex[v.Value.index()]; }

const std::vector<v1::KeyValue>& EntriesOf(const v1::AnyValue& v) {
  return protort::OrZero(v.GetKvlistValue()).Values;
}

const std::vector<v1::AnyValue>& ElementsOf(const v1::AnyValue& v) {
  return protort::OrZero(v.GetArrayValue()).Values;
}

// Out of line: reached only while some list is in use.
[[gnu::cold, gnu::noinline]] void CheckElementsBeforeCopy(const v1::AnyValue& dst) {
  if (const v1::ArrayValue* array = dst.GetArrayValue()) {
    internal::CheckChangeOfListInUse(&array->Values, internal::ListChange::kTake);
  }
}

// A copy into dst drops or refills dst's container, whatever the source: an
// element list there that a RemoveIf is walking is a list changed under it.
void BeforeCopyInto(const v1::AnyValue& dst) {
  if (internal::AnyListInUse()) [[unlikely]] {
    CheckElementsBeforeCopy(dst);
  }
}

// Installs a new member, built before the former one is dropped (so an
// argument that views the former member stays readable).
template <class Alt>
void Install(v1::AnyValue& v, Alt member) {
  v.Value.emplace<Alt>(std::move(member));
}

// Steps 2 and 3 of the value copy for a container kind: dst becomes a value
// of that kind whose container is reused when it has one, new otherwise, and
// null when the source's is null. Returns dst's container, or null.
template <class Alt, class Container>
[[gnu::noinline]] Container* PrepareContainer(const Container* src, v1::AnyValue& dst,
                                              std::unique_ptr<Container> Alt::*field) {
  Alt* alt = std::get_if<Alt>(&dst.Value);
  if (alt == nullptr || !(alt->*field)) {
    Alt fresh;
    fresh.*field = std::make_unique<Container>();
    alt = &dst.Value.emplace<Alt>(std::move(fresh));
  }
  if (src == nullptr) {
    (alt->*field).reset();
    return nullptr;
  }
  return (alt->*field).get();
}

// A scalar member is copied as it is (bytes share their storage); no member
// clears dst. Out of line, like the container's preparation, so that the
// frame of the value copy stays small where maps and arrays recurse.
[[gnu::noinline]] void CopyScalar(const v1::AnyValue& src, v1::AnyValue& dst) {
  std::visit(
      [&dst](const auto& member) {
        using Alt = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_copy_constructible_v<Alt>) dst.Value.emplace<Alt>(member);
      },
      src.Value);
}

// One array element as a list element, for the copy of an array's elements
// by the value-list rules: a plain view, lighter than AttributeValue (which
// can own a detached value), so that deep arrays copy on little stack.
class Element : public internal::HandleBase<Element, v1::AnyValue> {
 public:
  using HandleBase::HandleBase;
  void CopyTo(Element dest) const { internal::CopyDisjointValue(Ref(), dest.Ref()); }
};

using ElementList = internal::ValueSlice<v1::AnyValue, Element>;

// The value copy, for a src and dst of which neither holds the other: what
// they hold is copied without a further check.
void CopyValue(v1::AnyValue& src, v1::AnyValue& dst) {
  if (auto* m = std::get_if<v1::AnyValue_KvlistValue>(&src.Value)) {
    v1::KeyValueList* from = m->KvlistValue.get();
    if (v1::KeyValueList* to =
            PrepareContainer(from, dst, &v1::AnyValue_KvlistValue::KvlistValue)) {
      internal::CopyDisjointEntries(from->Values, to->Values);
    }
    return;
  }
  if (auto* a = std::get_if<v1::AnyValue_ArrayValue>(&src.Value)) {
    v1::ArrayValue* from = a->ArrayValue.get();
    if (v1::ArrayValue* to = PrepareContainer(from, dst, &v1::AnyValue_ArrayValue::ArrayValue)) {
      ElementList(&from->Values).CopyDisjointTo(ElementList(&to->Values));
    }
    return;
  }
  CopyScalar(src, dst);
}

bool EqualValues(const v1::AnyValue& a, const v1::AnyValue& b);

bool EqualEntries(const std::vector<v1::KeyValue>& a, const std::vector<v1::KeyValue>& b) {
  if (a.size() != b.size()) return false;
  for (const v1::KeyValue& ea : a) {
    const auto eb =
        std::find_if(b.begin(), b.end(), [&](const v1::KeyValue& kv) { return kv.Key == ea.Key; });
    if (eb == b.end() || !EqualValues(eb->Value, ea.Value)) return false;
  }
  return true;
}

bool EqualElements(const std::vector<v1::AnyValue>& a, const std::vector<v1::AnyValue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const AttributeValueType t = TypeOf(a[i]);
    if (t == AttributeValueTypeMap || t == AttributeValueTypeArray) return false;
    if (!EqualValues(a[i], b[i])) return false;
  }
  return true;
}

// Equality without the identity step (which holds only for the outer pair).
bool EqualValues(const v1::AnyValue& a, const v1::AnyValue& b) {
  const AttributeValueType ta = TypeOf(a);
  const AttributeValueType tb = TypeOf(b);
  if (ta == AttributeValueTypeEmpty || tb == AttributeValueTypeEmpty) return ta == tb;
  if (ta != tb) return false;
  switch (ta) {
    case AttributeValueTypeString:
      return a.GetStringValue() == b.GetStringValue();
    case AttributeValueTypeInt:
      return a.GetIntValue() == b.GetIntValue();
    case AttributeValueTypeDouble:
      return a.GetDoubleValue() == b.GetDoubleValue();
    case AttributeValueTypeBool:
      return a.GetBoolValue() == b.GetBoolValue();
    case AttributeValueTypeBytes: {
      const auto va = a.GetBytesValue().view();
      const auto vb = b.GetBytesValue().view();
      return std::equal(va.begin(), va.end(), vb.begin(), vb.end());
    }
    case AttributeValueTypeMap:
      return EqualEntries(EntriesOf(a), EntriesOf(b));
    case AttributeValueTypeArray:
      return EqualElements(ElementsOf(a), ElementsOf(b));
    default:
      return false;
  }
}

}  // namespace

std::string String(AttributeValueType t) {
  static constexpr std::string_view kNames[] = {"EMPTY", "STRING", "INT",   "DOUBLE",
                                                "BOOL",  "MAP",    "ARRAY", "BYTES"};
  return std::string(text::EnumName(kNames, t).value_or(""));
}

std::ostream& operator<<(std::ostream& os, AttributeValueType t) { return os << String(t); }

AttributeValueType AttributeValue::Type() const { return TypeOf(Ref()); }

AttributeMap AttributeValue::MapVal() const {
  if (orig != nullptr) {
    if (auto* m = std::get_if<v1::AnyValue_KvlistValue>(&orig->Value); m && m->KvlistValue) {
      return AttributeMap(&m->KvlistValue->Values);
    }
  }
  return NewAttributeMap();
}

AttributeValueSlice AttributeValue::SliceVal() const {
  if (orig != nullptr) {
    if (auto* a = std::get_if<v1::AnyValue_ArrayValue>(&orig->Value); a && a->ArrayValue) {
      return AttributeValueSlice(&a->ArrayValue->Values);
    }
  }
  return NewAttributeValueSlice();
}

void AttributeValue::SetStringVal(std::string_view v) const {
  Install(Ref(), v1::AnyValue_StringValue{std::string(v)});
}
void AttributeValue::SetIntVal(int64_t v) const { Install(Ref(), v1::AnyValue_IntValue{v}); }
void AttributeValue::SetDoubleVal(double v) const { Install(Ref(), v1::AnyValue_DoubleValue{v}); }
void AttributeValue::SetBoolVal(bool v) const { Install(Ref(), v1::AnyValue_BoolValue{v}); }
void AttributeValue::SetBytesVal(protort::Slice<uint8_t> v) const {
  Install(Ref(), v1::AnyValue_BytesValue{std::move(v)});
}

void AttributeValue::CopyTo(AttributeValue dest) const {
  internal::CopyAnyValue(Ref(), dest.Ref());
}

bool AttributeValue::Equal(AttributeValue av) const {
  const v1::AnyValue& a = Ref();
  const v1::AnyValue& b = av.Ref();
  return &a == &b || EqualValues(a, b);
}

std::string AttributeValue::AsString() const {
  const v1::AnyValue& v = Ref();
  switch (TypeOf(v)) {
    case AttributeValueTypeString:
      return v.GetStringValue();
    case AttributeValueTypeInt:
      return text::FormatInt(v.GetIntValue());
    case AttributeValueTypeDouble:
      return text::FormatFloat(v.GetDoubleValue(), 'f', -1);
    case AttributeValueTypeBool:
      return v.GetBoolValue() ? "true" : "false";
    case AttributeValueTypeBytes:
      return text::Base64Encode(v.GetBytesValue().view());
    case AttributeValueTypeMap:
    case AttributeValueTypeArray: {
      std::string out;
      if (!internal::AppendRawJSON(out, internal::AnyValueAsRaw(v))) return "";
      return out;
    }
    default:
      return "";
  }
}

AttributeValue NewAttributeValueString(std::string_view v) {
  AttributeValue value = internal::MakeDetached<AttributeValue>();
  value.SetStringVal(v);
  return value;
}

AttributeValueSlice NewAttributeValueSlice() {
  return internal::MakeDetached<AttributeValueSlice>();
}

namespace internal {

void CopyAnyValue(v1::AnyValue& src, v1::AnyValue& dst) {
  if (&src == &dst) return;
  BeforeCopyInto(dst);
  if (ValueHolds(dst, &src) || ValueHolds(src, &dst)) {
    // The copy replaces or refills the container that holds src, or would
    // read the values that it writes: src is read whole first.
    v1::AnyValue copy;
    CopyValue(src, copy);
    CopyValue(copy, dst);
    return;
  }
  CopyValue(src, dst);
}

void CopyDisjointValue(v1::AnyValue& src, v1::AnyValue& dst) {
  if (&src != &dst) CopyValue(src, dst);
}

bool ValueHolds(const v1::AnyValue& v, const void* p) {
  if (const v1::KeyValueList* kvlist = v.GetKvlistValue()) {
    return p == &kvlist->Values || ListNesting<v1::KeyValue>::Holds(kvlist->Values, p);
  }
  if (const v1::ArrayValue* array = v.GetArrayValue()) {
    return p == &array->Values || ListNesting<v1::AnyValue>::Holds(array->Values, p);
  }
  return false;
}

bool ListNesting<v1::AnyValue>::Holds(const std::vector<v1::AnyValue>& elements, const void* p) {
  return std::any_of(elements.begin(), elements.end(),
                     [p](const v1::AnyValue& e) { return p == &e || ValueHolds(e, p); });
}

bool ListNesting<v1::KeyValue>::Holds(const std::vector<v1::KeyValue>& entries, const void* p) {
  return std::any_of(entries.begin(), entries.end(), [p](const v1::KeyValue& kv) {
    return p == &kv.Value || ValueHolds(kv.Value, p);
  });
}

RawValue AnyValueAsRaw(const v1::AnyValue& v) {
  switch (TypeOf(v)) {
    case AttributeValueTypeString:
      return v.GetStringValue();
    case AttributeValueTypeInt:
      return v.GetIntValue();
    case AttributeValueTypeDouble:
      return v.GetDoubleValue();
    case AttributeValueTypeBool:
      return v.GetBoolValue();
    case AttributeValueTypeBytes:
      return v.GetBytesValue();
    case AttributeValueTypeMap:
      return EntriesAsRaw(EntriesOf(v));
    case AttributeValueTypeArray:
      return ElementsAsRaw(ElementsOf(v));
    default:
      return nullptr;
  }
}

RawList ElementsAsRaw(const std::vector<v1::AnyValue>& elements) {
  RawList out;
  out.reserve(elements.size());
  for (const v1::AnyValue& e : elements) {
    const AttributeValueType t = TypeOf(e);
    if (t == AttributeValueTypeMap || t == AttributeValueTypeArray) {
      out.emplace_back(std::string("<Invalid array value>"));
    } else {
      out.push_back(AnyValueAsRaw(e));
    }
  }
  return out;
}

RawList asRaw(AttributeValueSlice s) { return ElementsAsRaw(Deref(s)); }

}  // namespace internal

}  // namespace ambrel::pdata
