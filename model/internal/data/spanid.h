// SpanID: the 8-byte span identifier held by value in the wire records.
#ifndef AMBREL_MODEL_INTERNAL_DATA_SPANID_H_
#define AMBREL_MODEL_INTERNAL_DATA_SPANID_H_

#include <string_view>

#include "model/internal/data/bytesid.h"
#include "platform/errors/error.h"

namespace ambrel::data {

// "invalid length for SpanID": a binary form neither empty nor 8 bytes long.
const Error& errInvalidSpanIDSize();

class SpanID : public internal::BytesID<8, &errInvalidSpanIDSize> {
 public:
  // How the schema's descriptor names this identifier type.
  static constexpr std::string_view kCustomType = "ambrel::data::SpanID";

  using BytesID::BytesID;
};

}  // namespace ambrel::data

#endif  // AMBREL_MODEL_INTERNAL_DATA_SPANID_H_
