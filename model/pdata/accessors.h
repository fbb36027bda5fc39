// Accessor groups that several handles share, as bases of the handle Self
// over a record with the named fields.
#ifndef AMBREL_MODEL_PDATA_ACCESSORS_H_
#define AMBREL_MODEL_PDATA_ACCESSORS_H_

#include <cstdint>

#include "model/pdata/attribute_map.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/spanid.h"
#include "model/pdata/traceid.h"

namespace ambrel::pdata::internal {

// The trace and span identifiers (fields TraceId, SpanId), plain values
// copied in and out.
template <class Self>
class TraceIdentifiers {
 public:
  pdata::TraceID TraceID() const { return pdata::TraceID{Fields().TraceId}; }
  void SetTraceID(pdata::TraceID v) const { Fields().TraceId = v.orig; }
  pdata::SpanID SpanID() const { return pdata::SpanID{Fields().SpanId}; }
  void SetSpanID(pdata::SpanID v) const { Fields().SpanId = v.orig; }

 protected:
  // The trace identifier, then the span identifier.
  void CopyIdentifiersTo(Self dest) const {
    dest.SetTraceID(TraceID());
    dest.SetSpanID(SpanID());
  }

 private:
  auto& Fields() const { return Deref(static_cast<const Self&>(*this)); }
};

// The attribute list (field Attributes) with the count of attributes dropped
// before the record was made (field DroppedAttributesCount).
template <class Self>
class CountedAttributes {
 public:
  // The record's own attribute list; changes through it change the record.
  AttributeMap Attributes() const { return AttributeMap(&Fields().Attributes); }
  uint32_t DroppedAttributesCount() const { return Fields().DroppedAttributesCount; }
  void SetDroppedAttributesCount(uint32_t v) const { Fields().DroppedAttributesCount = v; }

 protected:
  // The attributes as AttributeMap::CopyTo copies them, then the dropped
  // count. A record's attribute list lies inside no value, so neither list
  // can hold the other.
  void CopyAttributesTo(Self dest) const {
    internal::CopyDisjointEntries(Fields().Attributes, Deref(dest).Attributes);
    dest.SetDroppedAttributesCount(DroppedAttributesCount());
  }

 private:
  auto& Fields() const { return Deref(static_cast<const Self&>(*this)); }
};

}  // namespace ambrel::pdata::internal

#endif  // AMBREL_MODEL_PDATA_ACCESSORS_H_
