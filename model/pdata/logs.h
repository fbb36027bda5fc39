// Logs: the root handle of a batch of log records, and the groups below it
// (ResourceLogs, InstrumentationLibraryLogs) with their lists.
//
// The root owns the batch's top-level record through a shared reference:
// copies of a root share the batch, and the batch lives as long as a root or
// a wrapper refers to it. A root without a record (what a failed read gives)
// may only be copied, stored and compared.
#ifndef AMBREL_MODEL_PDATA_LOGS_H_
#define AMBREL_MODEL_PDATA_LOGS_H_

#include <cstdint>
#include <memory>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/logs_wrapper.h"
#include "model/pdata/groups.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/log_record.h"

namespace ambrel::pdata {

class InstrumentationLibraryLogs
    : public internal::LibraryGroup<InstrumentationLibraryLogs,
                                    proto::logs::v1::InstrumentationLibraryLogs, LogRecordSlice,
                                    &proto::logs::v1::InstrumentationLibraryLogs::LogRecords> {
 public:
  using LibraryGroup::LibraryGroup;

  // The group's own log-record list, under both names.
  LogRecordSlice LogRecords() const { return Children(); }
  LogRecordSlice Logs() const { return Children(); }
};

using InstrumentationLibraryLogsSlice =
    internal::PtrSlice<proto::logs::v1::InstrumentationLibraryLogs, InstrumentationLibraryLogs>;

class ResourceLogs
    : public internal::ResourceGroup<ResourceLogs, proto::logs::v1::ResourceLogs,
                                     InstrumentationLibraryLogsSlice,
                                     &proto::logs::v1::ResourceLogs::InstrumentationLibraryLogs> {
 public:
  using ResourceGroup::ResourceGroup;

  // The group's own list of library groups.
  InstrumentationLibraryLogsSlice InstrumentationLibraryLogs() const { return Children(); }
};

using ResourceLogsSlice = internal::PtrSlice<proto::logs::v1::ResourceLogs, ResourceLogs>;

class Logs : public internal::BatchRoot<Logs, proto::logs::v1::LogsData, ResourceLogsSlice,
                                        &proto::logs::v1::LogsData::ResourceLogs> {
 public:
  // A root without a record, or the root over a top-level record, sharing
  // its ownership.
  using BatchRoot::BatchRoot;

  // The batch's own list of resource groups.
  ResourceLogsSlice ResourceLogs() const { return Resources(); }

  // Clone() (BatchRoot): a new batch holding a deep copy of this one; the
  // resources' dropped-attributes counts are 0 in the copy.

  // The number of log records.
  int64_t LogRecordCount() const { return LeafCount(); }

  // InternalRep() (BatchRoot): a LogsWrapper onto this root's record.
};

// A new batch whose resource list has no storage.
inline Logs NewLogs() { return Logs(std::make_shared<proto::logs::v1::LogsData>()); }

// The root over the wrapper's record (no copy); an empty wrapper gives a root
// without a record.
inline Logs LogsFromInternalRep(::ambrel::internal::LogsWrapper wrapper) {
  return Logs(::ambrel::internal::LogsToAwire(wrapper));
}

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_LOGS_H_
