// MetricsUnmarshaler: the operations of a reader that turns a document into a
// batch of metrics.
#ifndef AMBREL_MODEL_PDATA_UNMARSHALER_H_
#define AMBREL_MODEL_PDATA_UNMARSHALER_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "model/pdata/metrics.h"
#include "platform/errors/error.h"

namespace ambrel::pdata {

class MetricsUnmarshaler {
 public:
  virtual ~MetricsUnmarshaler() = default;

  // The batch that `buf` holds. On failure, a root without a record (callers
  // use only the error) and the reader's error.
  virtual Result<Metrics> UnmarshalMetrics(std::span<const uint8_t> buf) const = 0;

  // The same for a document held as text.
  Result<Metrics> UnmarshalMetrics(std::string_view buf) const {
    return UnmarshalMetrics(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf.data()), buf.size()));
  }
};

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_UNMARSHALER_H_
