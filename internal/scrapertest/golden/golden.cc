/*
 * Loads the whole file and decodes its bytes as JSON metrics, returning a read error before any
 * decoding.
 */
#include "internal/scrapertest/golden/golden.h"

#include "model/awire/json_unmarshaler.h"
#include "platform/fs/file.h"

namespace ambrel::golden {

Result<pdata::Metrics> ReadMetrics(const std::string& filePath) {
  auto [bytes, err] = fs::ReadFile(filePath);
  if (err) return err;
  return awire::NewJSONMetricsUnmarshaler()->UnmarshalMetrics(bytes);
}

}  // namespace ambrel::golden
