// Reading expected-metrics files: JSON documents of the protocol's metrics
// record.
#ifndef AMBREL_INTERNAL_SCRAPERTEST_GOLDEN_GOLDEN_H_
#define AMBREL_INTERNAL_SCRAPERTEST_GOLDEN_GOLDEN_H_

#include <string>

#include "model/pdata/metrics.h"
#include "platform/errors/error.h"

namespace ambrel::golden {

// The batch that the file at `filePath` describes. On failure the batch is a
// root without a record (use only the error), and the error is the file's
// ("open testdata/x.json: No such file or directory") or the JSON reader's (a
// document that is not JSON of the metrics record, or that holds a field the
// record does not define).
Result<pdata::Metrics> ReadMetrics(const std::string& filePath);

}  // namespace ambrel::golden

#endif  // AMBREL_INTERNAL_SCRAPERTEST_GOLDEN_GOLDEN_H_
