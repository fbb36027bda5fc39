// The record wrappers: how the in-memory API and the readers hand a batch's
// top-level record to each other without the record type appearing in the
// API. A wrapper holds the shared reference to one top-level record and reads
// or writes none of its fields; the conversions pass that reference on, so no
// record is ever copied, and they never fail. An empty wrapper holds no
// record. Each signal names its wrapper and conversions in a header of its
// own (metrics_wrapper.h, traces_wrapper.h, logs_wrapper.h).
#ifndef AMBREL_MODEL_INTERNAL_RECORD_WRAPPER_H_
#define AMBREL_MODEL_INTERNAL_RECORD_WRAPPER_H_

#include <memory>
#include <utility>

namespace ambrel::internal {

template <class Rec>
struct RecordWrapper {
  std::shared_ptr<Rec> req{};
};

// The record that the wrapper holds (null for an empty wrapper).
template <class Rec>
std::shared_ptr<Rec> UnwrapRecord(const RecordWrapper<Rec>& w) {
  return w.req;
}

// A wrapper holding the record.
template <class Rec>
RecordWrapper<Rec> WrapRecord(std::shared_ptr<Rec> req) {
  return RecordWrapper<Rec>{std::move(req)};
}

}  // namespace ambrel::internal

#endif  // AMBREL_MODEL_INTERNAL_RECORD_WRAPPER_H_
