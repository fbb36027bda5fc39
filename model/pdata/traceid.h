// TraceID: the handle of the in-memory API over a trace identifier value.
#ifndef AMBREL_MODEL_PDATA_TRACEID_H_
#define AMBREL_MODEL_PDATA_TRACEID_H_

#include <array>
#include <cstdint>
#include <string>

#include "model/internal/data/traceid.h"

namespace ambrel::pdata {

struct TraceID {
  data::TraceID orig;

  std::array<uint8_t, 16> Bytes() const { return orig.Bytes(); }
  std::string HexString() const { return orig.HexString(); }
  bool IsEmpty() const { return orig.IsEmpty(); }
  friend bool operator==(const TraceID&, const TraceID&) = default;
};

// The identifier with these bytes; all zeros give the empty identifier.
inline TraceID NewTraceID(const std::array<uint8_t, 16>& bytes) {
  return TraceID{data::TraceID(bytes)};
}

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_TRACEID_H_
