// SpanID: the handle of the in-memory API over a span identifier value.
#ifndef AMBREL_MODEL_PDATA_SPANID_H_
#define AMBREL_MODEL_PDATA_SPANID_H_

#include <array>
#include <cstdint>
#include <string>

#include "model/internal/data/spanid.h"

namespace ambrel::pdata {

struct SpanID {
  data::SpanID orig;

  std::array<uint8_t, 8> Bytes() const { return orig.Bytes(); }
  std::string HexString() const { return orig.HexString(); }
  bool IsEmpty() const { return orig.IsEmpty(); }
  friend bool operator==(const SpanID&, const SpanID&) = default;
};

// The identifier with these bytes; all zeros give the empty identifier.
inline SpanID NewSpanID(const std::array<uint8_t, 8>& bytes) { return SpanID{data::SpanID(bytes)}; }

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_SPANID_H_
