// Test and benchmark support: record trees that use every kind of field of
// the data model's schemas.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TESTING_TREES_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TESTING_TREES_H_

#include <cstdint>
#include <vector>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"

namespace ambrel::protogen::testing {

// Trees in which every field, one-of member and list is set (identifiers not
// empty, no null references, no negative zeros), with nested attribute values.
proto::metrics::v1::MetricsData SampleMetrics();
proto::trace::v1::TracesData SampleTraces();
proto::logs::v1::LogsData SampleLogs();

// A batch in the shape a receiver produces: `points` number data points
// spread over resources, libraries and metrics, each point with
// `attributes` string attributes, times and an integer or float value.
proto::metrics::v1::MetricsData NumberPoints(int points, int attributes);

// A batch of `points` histogram points with exemplars, laid out as
// NumberPoints lays out its points, the metrics alternately explicit-bucket
// histograms (delta) and exponential histograms (cumulative). Every point has
// `attributes` string attributes, two times, a count, a sum, its buckets, and
// two exemplars, each with a filtered attribute, a time, a value and a trace
// and span identifier. Beside NumberPoints's flat number points, where the
// binary writer has least to do, these give the codec packed number lists,
// embedded records, nested lists and fixed-length identifiers.
proto::metrics::v1::MetricsData HistogramPoints(int points, int attributes);

// An attribute value whose deepest record lies `levels` below it, through
// arrays (two levels each: the array record and its element), the last level
// of an odd count being an empty array record.
proto::common::v1::AnyValue NestedArrays(int levels);

// A batch whose one resource attribute holds NestedArrays: its deepest
// record lies at `depth` (the batch record at 0, the attribute's value at 4).
proto::metrics::v1::MetricsData MetricsNestedTo(int depth);

// The encoding of an attribute value nested in `arrays` arrays whose bottom is
// a key/value list entry without its value field, which the writer never
// leaves out: the entry lies 2 * arrays + 2 levels below the value.
std::vector<uint8_t> EncodedEntryWithoutValue(int arrays);

}  // namespace ambrel::protogen::testing

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TESTING_TREES_H_
