// The JSON reader of the protocol's documents, as the data model's reader
// interfaces give it out.
//
//   auto reader = awire::NewJSONMetricsUnmarshaler();
//   auto [md, err] = reader->UnmarshalMetrics(bytes);
//
// The reader that newJSONUnmarshaler makes also reads trace and log
// documents (UnmarshalTraces, UnmarshalLogs).
//
// A reader holds no state that a call changes: one reader serves any number
// of documents, from several threads at once. Each call reads into a new
// top-level record and hands it to the returned root without copying it; on
// failure the root holds no record and the error is the decoder's, unchanged
// (decoder.h lists the rules and the failures).
#ifndef AMBREL_MODEL_AWIRE_JSON_UNMARSHALER_H_
#define AMBREL_MODEL_AWIRE_JSON_UNMARSHALER_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "model/awire/decoder.h"
#include "model/pdata/logs.h"
#include "model/pdata/metrics.h"
#include "model/pdata/traces.h"
#include "model/pdata/unmarshaler.h"
#include "platform/errors/error.h"

namespace ambrel::awire {

namespace internal {

inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace internal

class jsonUnmarshaler final : public pdata::MetricsUnmarshaler {
 public:
  using pdata::MetricsUnmarshaler::UnmarshalMetrics;

  // A document holding a MetricsData record.
  Result<pdata::Metrics> UnmarshalMetrics(std::span<const uint8_t> buf) const override;

  // A document holding a TracesData record, and one holding a LogsData
  // record, read the same way.
  Result<pdata::Traces> UnmarshalTraces(std::span<const uint8_t> buf) const;
  Result<pdata::Logs> UnmarshalLogs(std::span<const uint8_t> buf) const;

  // The same for documents held as text.
  Result<pdata::Traces> UnmarshalTraces(std::string_view buf) const {
    return UnmarshalTraces(internal::AsBytes(buf));
  }
  Result<pdata::Logs> UnmarshalLogs(std::string_view buf) const {
    return UnmarshalLogs(internal::AsBytes(buf));
  }

  // The decoder's settings, every one at its zero value.
  JSONDecoder delegate;
};

// A new reader.
std::unique_ptr<jsonUnmarshaler> newJSONUnmarshaler();

// A new reader, given out as a reader of metrics documents.
std::unique_ptr<pdata::MetricsUnmarshaler> NewJSONMetricsUnmarshaler();

namespace internal {

// A new record of type R read from `buf`, or the decoder's error.
template <protort::Record R>
Result<std::shared_ptr<R>> ReadDocument(const JSONDecoder& decoder, std::span<const uint8_t> buf) {
  auto record = std::make_shared<R>();
  const std::string_view text(reinterpret_cast<const char*>(buf.data()), buf.size());
  if (Error err = decoder.Unmarshal(text, *record)) return err;
  return record;
}

}  // namespace internal

}  // namespace ambrel::awire

#endif  // AMBREL_MODEL_AWIRE_JSON_UNMARSHALER_H_
