// Traces: the root handle of a batch of traces, and the groups below it
// (ResourceSpans, InstrumentationLibrarySpans) with their lists.
//
// The root owns the batch's top-level record through a shared reference:
// copies of a root share the batch, and the batch lives as long as a root or
// a wrapper refers to it. A root without a record (what a failed read gives)
// may only be copied, stored and compared.
#ifndef AMBREL_MODEL_PDATA_TRACES_H_
#define AMBREL_MODEL_PDATA_TRACES_H_

#include <cstdint>
#include <memory>

#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/internal/traces_wrapper.h"
#include "model/pdata/groups.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/span.h"

namespace ambrel::pdata {

class InstrumentationLibrarySpans
    : public internal::LibraryGroup<InstrumentationLibrarySpans,
                                    proto::trace::v1::InstrumentationLibrarySpans, SpanSlice,
                                    &proto::trace::v1::InstrumentationLibrarySpans::Spans> {
 public:
  using LibraryGroup::LibraryGroup;

  // The group's own span list.
  SpanSlice Spans() const { return Children(); }
};

using InstrumentationLibrarySpansSlice =
    internal::PtrSlice<proto::trace::v1::InstrumentationLibrarySpans, InstrumentationLibrarySpans>;

class ResourceSpans
    : public internal::ResourceGroup<
          ResourceSpans, proto::trace::v1::ResourceSpans, InstrumentationLibrarySpansSlice,
          &proto::trace::v1::ResourceSpans::InstrumentationLibrarySpans> {
 public:
  using ResourceGroup::ResourceGroup;

  // The group's own list of library groups.
  InstrumentationLibrarySpansSlice InstrumentationLibrarySpans() const { return Children(); }
};

using ResourceSpansSlice = internal::PtrSlice<proto::trace::v1::ResourceSpans, ResourceSpans>;

class Traces : public internal::BatchRoot<Traces, proto::trace::v1::TracesData, ResourceSpansSlice,
                                          &proto::trace::v1::TracesData::ResourceSpans> {
 public:
  // A root without a record, or the root over a top-level record, sharing
  // its ownership.
  using BatchRoot::BatchRoot;

  // The batch's own list of resource groups.
  ResourceSpansSlice ResourceSpans() const { return Resources(); }

  // Clone() (BatchRoot): a new batch holding a deep copy of this one; the
  // resources' dropped-attributes counts are 0 in the copy.

  // The number of spans; events and links do not count.
  int64_t SpanCount() const { return LeafCount(); }

  // InternalRep() (BatchRoot): a TracesWrapper onto this root's record.
};

// A new batch whose resource list has no storage.
inline Traces NewTraces() { return Traces(std::make_shared<proto::trace::v1::TracesData>()); }

// The root over the wrapper's record (no copy); an empty wrapper gives a root
// without a record.
inline Traces TracesFromInternalRep(::ambrel::internal::TracesWrapper wrapper) {
  return Traces(::ambrel::internal::TracesToAwire(wrapper));
}

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_TRACES_H_
