// What the data-point handles share: the accessors of the fields that every
// kind of point has (attributes, start time, time, flags; count and sum for
// the distribution kinds), the first steps of their copies, and the number
// one-of of number points and exemplars.
#ifndef AMBREL_MODEL_PDATA_POINTS_H_
#define AMBREL_MODEL_PDATA_POINTS_H_

#include <cstdint>
#include <variant>

#include "model/pdata/attribute_map.h"
#include "model/pdata/data_point_values.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/timestamp.h"
#include "platform/protort/record.h"

namespace ambrel::pdata::internal {

// The base of the handle Self over a data point record Rec.
template <class Self, class Rec>
class PointBase : public HandleBase<Self, Rec> {
 public:
  using HandleBase<Self, Rec>::HandleBase;

  // The point's own attribute list; changes through it change the point.
  AttributeMap Attributes() const { return AttributeMap(&this->Ref().Attributes); }

  pdata::Timestamp StartTimestamp() const {
    return pdata::Timestamp(this->Ref().StartTimeUnixNano);
  }
  void SetStartTimestamp(pdata::Timestamp v) const {
    this->Ref().StartTimeUnixNano = static_cast<uint64_t>(v);
  }
  pdata::Timestamp Timestamp() const { return pdata::Timestamp(this->Ref().TimeUnixNano); }
  void SetTimestamp(pdata::Timestamp v) const {
    this->Ref().TimeUnixNano = static_cast<uint64_t>(v);
  }

  MetricDataPointFlags Flags() const { return MetricDataPointFlags(this->Ref().Flags); }
  void SetFlags(MetricDataPointFlags v) const { this->Ref().Flags = static_cast<uint32_t>(v); }

  // dest takes the whole point; this record becomes the zero point and stays
  // in its list. Moving a point onto itself changes nothing.
  void MoveTo(Self dest) const { MoveRecord(this->Ref(), dest.Ref()); }

 protected:
  // The first steps of every point copy: attributes, start time, time.
  void CopyHeadTo(Self dest) const {
    Rec& d = dest.Ref();
    // A point's attribute list lies inside no value (see CopyAttributesTo).
    internal::CopyDisjointEntries(this->Ref().Attributes, d.Attributes);
    d.StartTimeUnixNano = this->Ref().StartTimeUnixNano;
    d.TimeUnixNano = this->Ref().TimeUnixNano;
  }
};

// The base of the distribution points (histogram, exponential histogram,
// summary), which also count and sum their measurements.
template <class Self, class Rec>
class DistributionPointBase : public PointBase<Self, Rec> {
 public:
  using PointBase<Self, Rec>::PointBase;

  uint64_t Count() const { return this->Ref().Count; }
  void SetCount(uint64_t v) const { this->Ref().Count = v; }
  double Sum() const { return this->Ref().Sum; }
  void SetSum(double v) const { this->Ref().Sum = v; }

 protected:
  // Attributes, start time, time, count, sum.
  void CopyHeadTo(Self dest) const {
    PointBase<Self, Rec>::CopyHeadTo(dest);
    dest.SetCount(Count());
    dest.SetSum(Sum());
  }
};

// The number value of the handle Self (a number point or an exemplar): a
// one-of with the members DoubleMember (field AsDouble) and IntMember (field
// AsInt). Type looks only at which member is present; the getters give 0 for
// the other kind or none and never convert; a setter installs its member.
template <class Self, class DoubleMember, class IntMember>
class NumberValue {
 public:
  MetricValueType Type() const {
    const auto& v = Value();
    if (std::holds_alternative<IntMember>(v)) return MetricValueTypeInt;
    if (std::holds_alternative<DoubleMember>(v)) return MetricValueTypeDouble;
    return MetricValueTypeNone;
  }
  int64_t IntVal() const { return protort::OneofValue(Value(), &IntMember::AsInt); }
  void SetIntVal(int64_t v) const { Value().template emplace<IntMember>(IntMember{v}); }
  double DoubleVal() const { return protort::OneofValue(Value(), &DoubleMember::AsDouble); }
  void SetDoubleVal(double v) const { Value().template emplace<DoubleMember>(DoubleMember{v}); }

 protected:
  // Copies this value into dest's; without a value here dest keeps its own.
  void CopyValueTo(Self dest) const {
    auto& d = dest.Value();
    if (const auto* i = std::get_if<IntMember>(&Value())) {
      d.template emplace<IntMember>(*i);
    } else if (const auto* f = std::get_if<DoubleMember>(&Value())) {
      d.template emplace<DoubleMember>(*f);
    }
  }

 private:
  auto& Value() const { return Deref(static_cast<const Self&>(*this)).Value; }
};

}  // namespace ambrel::pdata::internal

#endif  // AMBREL_MODEL_PDATA_POINTS_H_
