/*
 * Compares two metric batches level by level, from resources through library groups and metrics
 * down to number points, and stops at the first level that disagrees. Resources and points share
 * one pairing template that works on sorted attribute sets, library groups are sorted and matched
 * by position, and metrics are looked up by name. Each list level checks the lengths first, and a
 * level that pairs or looks up by name returns its findings before it uses the result as an index.
 * An empty Error means a match, so a difference passes straight up, gaining a line of context at
 * the point and metric levels.
 */
#include "internal/scrapertest/compare.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "internal/scrapertest/format.h"
#include "platform/text/floats.h"
#include "platform/text/numbers.h"

namespace ambrel::scrapertest {

namespace {

// List indexes start at 0, so -1 cannot be taken for one; an entry that still holds it after the
// search found no partner.
constexpr int64_t kUnpaired = -1;

// The outcome of pairing two lists by attribute set: for each expected
// element the index of its actual element, and the attribute sets of the
// actual elements (for messages about a pair).
struct Pairing {
  // Free of kUnpaired exactly when no expected element was left over, so check `findings` before
  // using an entry as an index.
  std::vector<int64_t> actual_of;
  // Kept in the order of the actual list, so one index from `actual_of` selects both the element
  // and its set.
  std::vector<pdata::RawMap> actual_attrs;
  Error findings;
};

// The attribute sets of a list's elements, each sorted by key first.
template <class List, class AttrsOf>
std::vector<pdata::RawMap> SortedAttributeSets(List list, AttrsOf attrs_of) {
  std::vector<pdata::RawMap> sets;
  sets.reserve(static_cast<size_t>(list.Len()));
  // Sort reorders the element's own attribute list. `list` is passed by value but is a handle, so
  // the caller's batch changes too; CompareMetrics protects its callers from this by cloning.
  for (int64_t i = 0; i < list.Len(); ++i) sets.push_back(attrs_of(list.At(i)).Sort().AsRaw());
  return sets;
}

// Pairs each expected element, in list order, with the first actual element
// not yet paired whose attribute set equals its own. Each expected element
// left over adds `missing` with its set, then each actual one left over adds
// `extra` with its set, in list order.
template <class List, class AttrsOf>
Pairing PairByAttributes(List expected, List actual, AttrsOf attrs_of, std::string_view missing,
                         std::string_view extra) {
  const std::vector<pdata::RawMap> expected_attrs = SortedAttributeSets(expected, attrs_of);
  Pairing p{.actual_of = std::vector<int64_t>(expected_attrs.size(), kUnpaired),
            .actual_attrs = SortedAttributeSets(actual, attrs_of),
            .findings = {}};
  std::vector<bool> paired(p.actual_attrs.size(), false);
  for (size_t e = 0; e < expected_attrs.size(); ++e) {
    // Taking the first free match makes duplicates pair in list order: two expected {host:h}
    // against two actual ones give `actual_of` 0, 1. Without the `paired` test both would take 0,
    // and actual 1 would be reported as extra.
    for (size_t a = 0; a < p.actual_attrs.size(); ++a) {
      if (!paired[a] && p.actual_attrs[a] == expected_attrs[e]) {
        paired[a] = true;
        p.actual_of[e] = static_cast<int64_t>(a);
        break;
      }
    }
    // A set that holds a NaN equals no other set, not even one built the same way, so it is
    // reported here and its counterpart again in the loop below.
    if (p.actual_of[e] == kUnpaired) {
      p.findings = errors::Append(
          p.findings, errors::New(std::string(missing) + FormatAttributes(expected_attrs[e])));
    }
  }
  // Needs a second pass, because `paired` is final only after the last expected element has been
  // searched for.
  for (size_t a = 0; a < p.actual_attrs.size(); ++a) {
    if (!paired[a]) {
      p.findings = errors::Append(
          p.findings, errors::New(std::string(extra) + FormatAttributes(p.actual_attrs[a])));
    }
  }
  return p;
}

// "<what> does not match expected: <expected>, actual: <actual>".
Error Mismatch(std::string_view what, std::string_view expected, std::string_view actual) {
  std::string msg(what);
  msg += " does not match expected: ";
  msg += expected;
  msg += ", actual: ";
  msg += actual;
  return errors::New(std::move(msg));
}

std::string_view Bool(bool v) { return v ? "true" : "false"; }

// The first difference of two metrics with the same name.
Error CompareMetric(pdata::Metric expected, pdata::Metric actual) {
  if (expected.Description() != actual.Description()) {
    return Mismatch("metric Description", expected.Description(), actual.Description());
  }
  if (expected.Unit() != actual.Unit()) {
    return Mismatch("metric Unit", expected.Unit(), actual.Unit());
  }
  const pdata::MetricDataType type = expected.DataType();
  // Has to come before the switch, which picks the accessor for both metrics from the expected
  // type alone.
  if (type != actual.DataType()) {
    return Mismatch("metric DataType", String(type), String(actual.DataType()));
  }
  // Both are assigned in the two cases that break out of the switch; the default case returns
  // before they are read.
  pdata::NumberDataPointSlice expected_points, actual_points;
  switch (type) {
    case pdata::MetricDataTypeGauge:
      expected_points = expected.Gauge().DataPoints();
      actual_points = actual.Gauge().DataPoints();
      break;
    case pdata::MetricDataTypeSum: {
      const pdata::Sum e = expected.Sum(), a = actual.Sum();
      if (e.AggregationTemporality() != a.AggregationTemporality()) {
        return Mismatch("metric AggregationTemporality", String(e.AggregationTemporality()),
                        String(a.AggregationTemporality()));
      }
      if (e.IsMonotonic() != a.IsMonotonic()) {
        return Mismatch("metric IsMonotonic", Bool(e.IsMonotonic()), Bool(a.IsMonotonic()));
      }
      expected_points = e.DataPoints();
      actual_points = a.DataPoints();
      break;
    }
    default:
      return {};  // only number points are compared
  }
  // The metric's name goes in front of the inner errors, so the combined error reads from the
  // metric to the point to the value.
  if (Error err = CompareNumberDataPointSlices(expected_points, actual_points)) {
    return errors::Combine(
        {errors::New("datapoints for metric: `" + actual.Name() + "`, do not match expected"),
         err});
  }
  return {};
}

}  // namespace

std::string numberTypeToString(pdata::MetricValueType t) {
  switch (t) {
    case pdata::MetricValueTypeInt:
      return "int";
    case pdata::MetricValueTypeDouble:
      return "double";
    default:
      return "none";
  }
}

std::map<std::string, pdata::Metric> metricsByName(pdata::MetricSlice metrics) {
  std::map<std::string, pdata::Metric> by_name;
  for (int64_t i = 0; i < metrics.Len(); ++i) {
    const pdata::Metric m = metrics.At(i);
    // A plain insert would keep the first metric of a repeated name; assigning lets the later one
    // win.
    by_name.insert_or_assign(m.Name(), m);
  }
  return by_name;
}

bool sortInstrumentationLibrary(pdata::InstrumentationLibraryMetrics a,
                                pdata::InstrumentationLibraryMetrics b) {
  const pdata::InstrumentationLibrary la = a.InstrumentationLibrary();
  const pdata::InstrumentationLibrary lb = b.InstrumentationLibrary();
  // std::tie binds lvalues, so the three accessors have to return references; one that returned a
  // string by value would not compile here.
  return std::tie(a.SchemaUrl(), la.Name(), la.Version()) <
         std::tie(b.SchemaUrl(), lb.Name(), lb.Version());
}

Error CompareMetrics(const pdata::Metrics& expected, const pdata::Metrics& actual,
                     const std::vector<CompareOption>& options) {
  pdata::Metrics exp = expected.Clone();
  pdata::Metrics act = actual.Clone();
  for (const CompareOption& option : options) option(exp, act);

  // Fetched after the options ran, so resources that an option added or removed count in the
  // length check.
  const pdata::ResourceMetricsSlice exp_res = exp.ResourceMetrics();
  const pdata::ResourceMetricsSlice act_res = act.ResourceMetrics();
  if (exp_res.Len() != act_res.Len()) return errors::New("number of resources does not match");

  const Pairing p = PairByAttributes(
      exp_res, act_res, [](pdata::ResourceMetrics rm) { return rm.Resource().Attributes(); },
      "missing expected resource with attributes: ", "extra resource with attributes: ");
  // Must return before the loop, where an entry still at kUnpaired would be passed to At as index
  // -1.
  if (p.findings) return p.findings;

  for (size_t e = 0; e < p.actual_of.size(); ++e) {
    if (Error err = CompareResourceMetrics(exp_res.At(static_cast<int64_t>(e)),
                                           act_res.At(p.actual_of[e]))) {
      return err;
    }
  }
  return {};
}

Error CompareResourceMetrics(pdata::ResourceMetrics expected, pdata::ResourceMetrics actual) {
  const pdata::InstrumentationLibraryMetricsSlice exp = expected.InstrumentationLibraryMetrics();
  const pdata::InstrumentationLibraryMetricsSlice act = actual.InstrumentationLibraryMetrics();
  if (exp.Len() != act.Len()) {
    return errors::New("number of instrumentation libraries does not match");
  }
  // Both lists need the same comparator, because from here on groups are matched by index only.
  // The schema URL takes part in the order but is not compared itself, so differing URLs can
  // surface as a Name mismatch.
  exp.Sort(sortInstrumentationLibrary);
  act.Sort(sortInstrumentationLibrary);
  for (int64_t i = 0; i < exp.Len(); ++i) {
    const pdata::InstrumentationLibrary le = exp.At(i).InstrumentationLibrary();
    const pdata::InstrumentationLibrary la = act.At(i).InstrumentationLibrary();
    if (le.Name() != la.Name()) {
      return Mismatch("instrumentation library Name", le.Name(), la.Name());
    }
    if (le.Version() != la.Version()) {
      return Mismatch("instrumentation library Version", le.Version(), la.Version());
    }
    if (Error err = CompareMetricSlices(exp.At(i).Metrics(), act.At(i).Metrics())) return err;
  }
  return {};
}

Error CompareMetricSlices(pdata::MetricSlice expected, pdata::MetricSlice actual) {
  if (expected.Len() != actual.Len()) return errors::New("metric slices not of same length");

  const auto expected_by_name = metricsByName(expected);
  const auto actual_by_name = metricsByName(actual);
  Error findings;
  // The maps iterate by ascending name, so findings come in name order, not in list order. Equal
  // lengths do not make these checks needless: two lists of two metrics can hold different names.
  for (const auto& [name, metric] : actual_by_name) {
    if (!expected_by_name.contains(name)) {
      findings = errors::Append(findings, errors::New("unexpected metric: " + name));
    }
  }
  for (const auto& [name, metric] : expected_by_name) {
    if (!actual_by_name.contains(name)) {
      findings = errors::Append(findings, errors::New("missing expected metric: " + name));
    }
  }
  if (findings) return findings;

  // Walks the list and not the map, so the first difference follows the actual list's order. With
  // a repeated name each actual occurrence is compared with the single expected metric kept for
  // it. at() cannot throw, since the checks above found each actual name on the expected side.
  for (int64_t i = 0; i < actual.Len(); ++i) {
    const pdata::Metric a = actual.At(i);
    if (Error err = CompareMetric(expected_by_name.at(a.Name()), a)) return err;
  }
  return {};
}

Error CompareNumberDataPointSlices(pdata::NumberDataPointSlice expected,
                                   pdata::NumberDataPointSlice actual) {
  if (expected.Len() != actual.Len()) return errors::New("length of datapoints don't match");

  const Pairing p = PairByAttributes(
      expected, actual, [](pdata::NumberDataPoint dp) { return dp.Attributes(); },
      "metric missing expected datapoint with attributes: ",
      "metric has extra datapoint with attributes: ");
  if (p.findings) return p.findings;

  for (size_t e = 0; e < p.actual_of.size(); ++e) {
    const int64_t a = p.actual_of[e];
    if (Error err = CompareNumberDataPoints(expected.At(static_cast<int64_t>(e)), actual.At(a))) {
      return errors::Combine({errors::New("datapoint with attributes: " +
                                          FormatAttributes(p.actual_attrs[static_cast<size_t>(a)]) +
                                          ", does not match expected"),
                              err});
    }
  }
  return {};
}

Error CompareNumberDataPoints(pdata::NumberDataPoint expected, pdata::NumberDataPoint actual) {
  if (expected.Type() != actual.Type()) {
    return errors::New("metric datapoint types don't match: expected type: " +
                       numberTypeToString(expected.Type()) +
                       ", actual type: " + numberTypeToString(actual.Type()));
  }
  // There is no switch on the type: both IntVal and DoubleVal are read for points of either type,
  // and a match needs both to agree.
  if (expected.IntVal() != actual.IntVal()) {
    return errors::New(
        "metric datapoint IntVal doesn't match expected: " + text::FormatInt(expected.IntVal()) +
        ", actual: " + text::FormatInt(actual.IntVal()));
  }
  // == is false when either side is a NaN, so two NaNs differ. The text has six decimals while the
  // comparison is exact, so 1.0000004 is written 1.000000 and two different values can print
  // alike.
  if (!(expected.DoubleVal() == actual.DoubleVal())) {
    return errors::New("metric datapoint DoubleVal doesn't match expected: " +
                       text::FormatFloat(expected.DoubleVal(), 'f', 6) +
                       ", actual: " + text::FormatFloat(actual.DoubleVal(), 'f', 6));
  }
  return {};
}

}  // namespace ambrel::scrapertest
