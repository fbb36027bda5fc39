#include "model/pdata/metrics.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "platform/errors/check.h"

namespace ambrel::pdata {

namespace {

namespace v1 = proto::metrics::v1;

// The points of one metric: the length of the point list of its kind (0 for
// None). The count visits every metric, so it reads the record directly
// rather than through a handle and the kind's accessor.
int64_t PointCount(const v1::Metric& m) {
  return std::visit(
      []<class Member>(const Member& member) -> int64_t {
        if constexpr (std::is_same_v<Member, std::monostate>) {
          return 0;
        } else {
          const auto& [data] = member;  // every kind's member holds just its data record
          AMBREL_CHECK(data != nullptr, "pdata: a metric's data member refers to no data record");
          return static_cast<int64_t>(data->DataPoints.size());
        }
      },
      m.Data);
}

}  // namespace

int64_t Metrics::DataPointCount() const {
  int64_t n = 0;
  ForEachLeafList([&n](MetricSlice metrics) {
    for (const auto& slot : internal::Deref(metrics)) {
      n += PointCount(*internal::PointerSlots<v1::Metric>::Get(slot));
    }
  });
  return n;
}

}  // namespace ambrel::pdata
