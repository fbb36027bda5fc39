// The synthetic metrics document of the benchmarks, in the usual shape:
// resources with an attribute, each with one library of cumulative sums whose
// number points carry two attributes (one value with an escape), a quoted and a
// bare time, and alternately a quoted integer and a float value.
#ifndef AMBREL_BENCH_METRICS_DOCUMENT_H_
#define AMBREL_BENCH_METRICS_DOCUMENT_H_

#include <string>

#include "platform/text/numbers.h"

namespace ambrel::bench {

// A document of `points` number points in all, `points_per_metric` to a metric
// and `metrics_per_resource` to a resource.
inline std::string MetricsDocument(int points, int metrics_per_resource, int points_per_metric) {
  std::string s = R"({"resourceMetrics":[)";
  int n = 0;
  for (int r = 0; n < points; ++r) {
    if (r > 0) s += ',';
    s +=
        R"({"resource":{"attributes":[{"key":"postgresql.database.name","value":{"stringValue":"db)";
    text::AppendInt(s, r);
    s +=
        R"("}}]},"instrumentationLibraryMetrics":[{"instrumentationLibrary":{"name":"ambreld/postgresql"},"metrics":[)";
    for (int m = 0; m < metrics_per_resource && n < points; ++m) {
      if (m > 0) s += ',';
      s +=
          R"({"name":"postgresql.blocks_read","description":"The number of blocks read.","unit":"1","sum":{"aggregationTemporality":"AGGREGATION_TEMPORALITY_CUMULATIVE","isMonotonic":true,"dataPoints":[)";
      for (int p = 0; p < points_per_metric && n < points; ++p, ++n) {
        if (p > 0) s += ',';
        s +=
            R"({"attributes":[{"key":"source","value":{"stringValue":"heap_read"}},{"key":"table","value":{"stringValue":"public.table\u00e9)";
        text::AppendInt(s, p);
        s +=
            R"("}}],"startTimeUnixNano":"1640995200000000000","timeUnixNano":1640995210000000000,)";
        s += p % 2 == 0 ? R"("asInt":")" : R"("asDouble":)";
        text::AppendInt(s, n);
        s += p % 2 == 0 ? R"("})" : ".25e-3}";
      }
      s += "]}}";
    }
    s += "]}]}";
  }
  s += "]}";
  return s;
}

}  // namespace ambrel::bench

#endif  // AMBREL_BENCH_METRICS_DOCUMENT_H_
