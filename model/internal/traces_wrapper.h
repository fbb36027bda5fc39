// TracesWrapper: the record wrapper of a batch of traces (record_wrapper.h).
#ifndef AMBREL_MODEL_INTERNAL_TRACES_WRAPPER_H_
#define AMBREL_MODEL_INTERNAL_TRACES_WRAPPER_H_

#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/internal/record_wrapper.h"

namespace ambrel::internal {

using TracesWrapper = RecordWrapper<proto::trace::v1::TracesData>;

inline constexpr auto TracesToAwire = &UnwrapRecord<proto::trace::v1::TracesData>;
inline constexpr auto TracesFromAwire = &WrapRecord<proto::trace::v1::TracesData>;

}  // namespace ambrel::internal

#endif  // AMBREL_MODEL_INTERNAL_TRACES_WRAPPER_H_
