/*
 * Turns value kinds and flag sets into text; the stream operators print what the String functions
 * return.
 */
#include "model/pdata/data_point_values.h"

#include <ostream>
#include <string_view>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "platform/text/enumname.h"

namespace ambrel::pdata {

std::string String(MetricValueType t) {
  // Indexed by the enumerator's number, so the order must follow the enum: MetricValueTypeDouble =
  // 2 gives the third name.
  static constexpr std::string_view kNames[] = {"None", "Int", "Double"};
  return std::string(text::EnumName(kNames, t).value_or(""));
}

std::ostream& operator<<(std::ostream& os, MetricValueType t) { return os << String(t); }

std::string MetricDataPointFlags::String() const {
  return proto::metrics::v1::String(
      static_cast<proto::metrics::v1::DataPointFlags>(static_cast<int32_t>(bits_)));
}

std::ostream& operator<<(std::ostream& os, MetricDataPointFlags f) { return os << f.String(); }

}  // namespace ambrel::pdata
