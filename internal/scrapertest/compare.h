// Comparison of batches of metrics for scraper tests.
//
// A scrape's output differs from run to run in what a test cannot pin down:
// time stamps, and the order in which resources, library groups, metrics and
// data points come out. The comparisons here ignore both and report every
// other difference as an error with a fixed message, the expected side's
// value first; they return success when the two sides match.
//
// What is compared:
//   resources      paired by equal attribute sets (each expected resource
//                  with the first unpaired actual one, in list order);
//   library groups sorted by (schema URL, name, version), then compared by
//                  position: name, version, metrics;
//   metrics        paired by name: description, unit, data type, and for a
//                  sum its temporality and monotonic flag, then for a gauge
//                  or a sum its number data points;
//   data points    paired by equal attribute sets: value type, integer value,
//                  float value (a NaN equals nothing).
// Never compared: time stamps and start times, flags and exemplars, schema
// URLs (they only order library groups), the resources' dropped-attribute
// counts, and the points of histograms, exponential histograms and summaries:
// two metrics of one of those kinds whose texts agree match.
//
// Attribute sets are equal when they hold the same keys with values of the
// same kind and value (floats numerically, a NaN equal to nothing; nested
// maps and arrays element by element), whatever the order of the entries; of
// a key held twice the later entry counts. In messages a set is written
// "map[k:v k2:v2]", keys ascending (see format.h).
#ifndef AMBREL_INTERNAL_SCRAPERTEST_COMPARE_H_
#define AMBREL_INTERNAL_SCRAPERTEST_COMPARE_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/pdata/metrics.h"
#include "platform/errors/error.h"

namespace ambrel::scrapertest {

// Changes the cloned expected and actual batches, in this order, before
// CompareMetrics compares them.
using CompareOption = std::function<void(pdata::Metrics& expected, pdata::Metrics& actual)>;

// Compares two batches; both must hold a batch (not the null root of a failed
// read). Both are cloned first and the options run on the clones in order, so
// the caller's batches never change. A different number of resources, or
// resources that do not pair, are reported before anything else: every
// "missing expected resource with attributes: %v" and then every "extra
// resource with attributes: %v", combined. Otherwise the first difference
// that CompareResourceMetrics finds in a pair is returned.
Error CompareMetrics(const pdata::Metrics& expected, const pdata::Metrics& actual,
                     const std::vector<CompareOption>& options = {});

// Compares the library groups of two resources (not the resources' own
// attributes). Sorts both lists of library groups in place.
Error CompareResourceMetrics(pdata::ResourceMetrics expected, pdata::ResourceMetrics actual);

// Compares two metric lists by name. Names present on one side only are all
// reported, combined, the unexpected ones before the missing ones; otherwise
// the first difference of the first differing metric, in the actual list's
// order. A difference in the points comes as "datapoints for metric: `name`,
// do not match expected" combined with what CompareNumberDataPointSlices gave.
Error CompareMetricSlices(pdata::MetricSlice expected, pdata::MetricSlice actual);

// Compares two point lists by attribute set. Points that do not pair are all
// reported, combined; otherwise the first pair that differs comes as
// "datapoint with attributes: %v, does not match expected" (the actual
// point's set) combined with what CompareNumberDataPoints gave. Sorts the
// attribute lists of the points by key.
Error CompareNumberDataPointSlices(pdata::NumberDataPointSlice expected,
                                   pdata::NumberDataPointSlice actual);

// Compares the values of two points: their types, then the integer values,
// then the float values; the first difference is returned.
Error CompareNumberDataPoints(pdata::NumberDataPoint expected, pdata::NumberDataPoint actual);

// "int", "double", or "none" for any other value type.
std::string numberTypeToString(pdata::MetricValueType t);

// The metrics of the list by name; of several with one name the later one.
std::map<std::string, pdata::Metric> metricsByName(pdata::MetricSlice metrics);

// Whether a goes before b: (schema URL, library name, library version)
// compared lexicographically, byte by byte.
bool sortInstrumentationLibrary(pdata::InstrumentationLibraryMetrics a,
                                pdata::InstrumentationLibraryMetrics b);

}  // namespace ambrel::scrapertest

#endif  // AMBREL_INTERNAL_SCRAPERTEST_COMPARE_H_
