// LogsWrapper: the record wrapper of a batch of logs (record_wrapper.h).
#ifndef AMBREL_MODEL_INTERNAL_LOGS_WRAPPER_H_
#define AMBREL_MODEL_INTERNAL_LOGS_WRAPPER_H_

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/record_wrapper.h"

namespace ambrel::internal {

using LogsWrapper = RecordWrapper<proto::logs::v1::LogsData>;

inline constexpr auto LogsToAwire = &UnwrapRecord<proto::logs::v1::LogsData>;
inline constexpr auto LogsFromAwire = &WrapRecord<proto::logs::v1::LogsData>;

}  // namespace ambrel::internal

#endif  // AMBREL_MODEL_INTERNAL_LOGS_WRAPPER_H_
