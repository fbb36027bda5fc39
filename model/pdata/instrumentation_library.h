// InstrumentationLibrary: the handle over the library record embedded in a
// library group of metrics, traces or logs: the producing code's name and
// version.
#ifndef AMBREL_MODEL_PDATA_INSTRUMENTATION_LIBRARY_H_
#define AMBREL_MODEL_PDATA_INSTRUMENTATION_LIBRARY_H_

#include <string>
#include <string_view>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/pdata/internal/handle.h"

namespace ambrel::pdata {

// Valid exactly as long as its group record. Texts are stored unchanged.
class InstrumentationLibrary
    : public internal::HandleBase<InstrumentationLibrary,
                                  proto::common::v1::InstrumentationLibrary> {
 public:
  using HandleBase::HandleBase;

  const std::string& Name() const { return Ref().Name; }
  void SetName(std::string_view v) const { Ref().Name.assign(v); }
  const std::string& Version() const { return Ref().Version; }
  void SetVersion(std::string_view v) const { Ref().Version.assign(v); }

  // dest takes the name and version; this record is left with empty ones.
  void MoveTo(InstrumentationLibrary dest) const { internal::MoveRecord(Ref(), dest.Ref()); }

  // Sets dest's name, then its version, to this library's.
  void CopyTo(InstrumentationLibrary dest) const {
    if (dest == *this) return;
    dest.SetName(Name());
    dest.SetVersion(Version());
  }
};

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_INSTRUMENTATION_LIBRARY_H_
