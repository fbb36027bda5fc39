// TraceID: the 16-byte trace identifier held by value in the wire records.
#ifndef AMBREL_MODEL_INTERNAL_DATA_TRACEID_H_
#define AMBREL_MODEL_INTERNAL_DATA_TRACEID_H_

#include <string_view>

#include "model/internal/data/bytesid.h"
#include "platform/errors/error.h"

namespace ambrel::data {

// "invalid length for TraceID": a binary form neither empty nor 16 bytes long.
const Error& errInvalidTraceIDSize();

class TraceID : public internal::BytesID<16, &errInvalidTraceIDSize> {
 public:
  // How the schema's descriptor names this identifier type.
  static constexpr std::string_view kCustomType = "ambrel::data::TraceID";

  using BytesID::BytesID;
};

}  // namespace ambrel::data

#endif  // AMBREL_MODEL_INTERNAL_DATA_TRACEID_H_
