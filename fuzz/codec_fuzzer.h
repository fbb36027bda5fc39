// What the codec fuzz target and its seed writer share: the record types that
// an input can be read as. An input's first byte picks the type (modulo the
// count); the remaining bytes are read as that type's encoding.
#ifndef AMBREL_FUZZ_CODEC_FUZZER_H_
#define AMBREL_FUZZ_CODEC_FUZZER_H_

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"

namespace ambrel::fuzz {

namespace common = proto::common::v1;
namespace metrics = proto::metrics::v1;
namespace trace = proto::trace::v1;
namespace logs = proto::logs::v1;

// The top-level records first, so that a seed of one of them has a small
// selector byte; then the records with kinds of field that only they have.
using FuzzedRecords =
    std::tuple<metrics::MetricsData, trace::TracesData, logs::LogsData, metrics::Metric,
               metrics::HistogramDataPoint, metrics::ExponentialHistogramDataPoint,
               metrics::SummaryDataPoint, metrics::NumberDataPoint, metrics::Exemplar, trace::Span,
               logs::LogRecord, common::AnyValue, common::KeyValue, proto::resource::v1::Resource,
               common::InstrumentationLibrary>;

inline constexpr size_t kFuzzedRecordCount = std::tuple_size_v<FuzzedRecords>;

// The selector byte of record type R.
template <class R, size_t I = 0>
constexpr uint8_t SelectorOf() {
  if constexpr (std::is_same_v<std::tuple_element_t<I, FuzzedRecords>, R>) {
    return static_cast<uint8_t>(I);
  } else {
    return SelectorOf<R, I + 1>();
  }
}

}  // namespace ambrel::fuzz

#endif  // AMBREL_FUZZ_CODEC_FUZZER_H_
