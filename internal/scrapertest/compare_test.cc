/*
 * Exercises the comparisons on small batches that the helpers build through handles writing
 * straight into the batch. The table test starts each case from two empty or two identical
 * batches, lets a function alter them, and requires exactly the listed messages in order. The
 * remaining tests cover what messages cannot show: options work on clones, direct calls reorder
 * the caller's lists, and the small helpers order and look up as declared. Many cases depend on
 * the layout that Standard gives, with the sum at metric 0 and the gauge at metric 1.
 */
#include "internal/scrapertest/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ambrel::scrapertest {
namespace {

using Attrs = std::initializer_list<std::pair<const char*, const char*>>;

// Adds to what the map already holds, in the order given, so tests can build equal sets whose
// entries are stored in different orders.
void SetAttrs(pdata::AttributeMap m, Attrs attrs) {
  for (const auto& [k, v] : attrs) m.InsertString(k, v);
}

// `md` is const and still grows, because the constness covers the handle and not the batch it
// refers to.
pdata::ResourceMetrics AddResource(const pdata::Metrics& md, Attrs attrs) {
  pdata::ResourceMetrics rm = md.ResourceMetrics().AppendEmpty();
  SetAttrs(rm.Resource().Attributes(), attrs);
  return rm;
}

// With the defaults, version and schema URL are empty, so such groups are ordered by name alone
// and go before any group that has a schema URL.
pdata::InstrumentationLibraryMetrics AddLibrary(pdata::ResourceMetrics rm, const char* name,
                                                const char* version = "",
                                                const char* schema_url = "") {
  pdata::InstrumentationLibraryMetrics ilm = rm.InstrumentationLibraryMetrics().AppendEmpty();
  ilm.InstrumentationLibrary().SetName(name);
  ilm.InstrumentationLibrary().SetVersion(version);
  ilm.SetSchemaUrl(schema_url);
  return ilm;
}

pdata::Metric AddMetric(pdata::InstrumentationLibraryMetrics ilm, const char* name,
                        pdata::MetricDataType type) {
  pdata::Metric m = ilm.Metrics().AppendEmpty();
  m.SetName(name);
  m.SetDescription("The number of things.");
  m.SetUnit("1");
  m.SetDataType(type);
  // The type has to be set before this, as it is what makes the metric a sum. Cumulative and
  // monotonic are the starting values that the temporality and monotonic cases change on one side.
  if (type == pdata::MetricDataTypeSum) {
    m.Sum().SetAggregationTemporality(pdata::MetricAggregationTemporalityCumulative);
    m.Sum().SetIsMonotonic(true);
  }
  return m;
}

// Takes any metric that is not a sum for a gauge, so call it with these two types only. The point
// comes back without a value; callers set one on the result, and one case relies on leaving it
// unset.
pdata::NumberDataPoint AddPoint(pdata::Metric m, Attrs attrs, uint64_t time = 100) {
  pdata::NumberDataPoint dp = m.DataType() == pdata::MetricDataTypeSum
                                  ? m.Sum().DataPoints().AppendEmpty()
                                  : m.Gauge().DataPoints().AppendEmpty();
  SetAttrs(dp.Attributes(), attrs);
  // Both stamps derive from `time`: 100 gives 50 and 100, 987654321 gives 493827160 and 987654321.
  // A different `time` therefore changes the start stamp and the time stamp together.
  dp.SetStartTimestamp(pdata::Timestamp(time / 2));
  dp.SetTimestamp(pdata::Timestamp(time));
  return dp;
}

// One resource {host:h1} with library "lib" 1.0 holding the sum "m.sum"
// (points {k:a} 1 and {k:b} 2) and the gauge "m.gauge" (point {k:a} 1.5).
pdata::Metrics Standard(uint64_t time = 100) {
  pdata::Metrics md = pdata::NewMetrics();
  auto ilm = AddLibrary(AddResource(md, {{"host", "h1"}}), "lib", "1.0");
  auto sum = AddMetric(ilm, "m.sum", pdata::MetricDataTypeSum);
  AddPoint(sum, {{"k", "a"}}, time).SetIntVal(1);
  AddPoint(sum, {{"k", "b"}}, time).SetIntVal(2);
  AddPoint(AddMetric(ilm, "m.gauge", pdata::MetricDataTypeGauge), {{"k", "a"}}, time)
      .SetDoubleVal(1.5);
  return md;
}

pdata::InstrumentationLibraryMetrics Library(const pdata::Metrics& md, int64_t r = 0,
                                             int64_t l = 0) {
  return md.ResourceMetrics().At(r).InstrumentationLibraryMetrics().At(l);
}
// Looks the position up anew on each call, so after a Sort it gives whichever metric stands there
// now; cases that reorder metrics make their edits first.
pdata::Metric MetricAt(const pdata::Metrics& md, int64_t i) { return Library(md).Metrics().At(i); }
pdata::NumberDataPoint SumPoint(const pdata::Metrics& md, int64_t i) {
  return MetricAt(md, 0).Sum().DataPoints().At(i);
}
pdata::NumberDataPoint GaugePoint(const pdata::Metrics& md) {
  return MetricAt(md, 1).Gauge().DataPoints().At(0);
}

// The error CompareMetrics must give: none, one plain error, or a
// combination of plain errors with these messages in this order.
Error Want(const std::vector<std::string>& messages) {
  // No messages stand for a match, since combining nothing gives no error. The comparisons wrap
  // errors in several steps, while this builds one flat list, so nested combinations have to
  // compare equal to the flat one.
  std::vector<Error> errs;
  for (const std::string& m : messages) errs.push_back(errors::New(m));
  return errors::Combine(errs);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a case of the table starts from, on both sides.
enum Base { kEmpty, kStandard };

TEST(CompareMetricsTest, Differences) {
  struct Case {
    const char* desc;
    Base base;
    // Changes the expected and the actual batch, both made from `base`.
    std::function<void(pdata::Metrics& exp, pdata::Metrics& act)> build;
    // Complete texts in order, context lines included: a point difference needs the "datapoints
    // for metric" line before its cause. An empty list demands a match.
    std::vector<std::string> want;
  } cases[] = {
      {"two empty batches match", kEmpty, [](pdata::Metrics&, pdata::Metrics&) {}, {}},
      {"equal batches with other time stamps match",
       kStandard,
       [](auto&, auto& act) { act = Standard(987654321); },
       {}},
      {"an empty batch against one resource",
       kEmpty,
       [](auto&, auto& act) { AddResource(act, {}); },
       {"number of resources does not match"}},
      {"resources, libraries, metrics and points in another order match",
       kEmpty,
       [](auto& exp, auto& act) {
         // The actual side below reverses resources, attribute entries, libraries, metrics and
         // points, and uses times 5 and 7 in place of 100. Expected resource 0 (h1) has to pair
         // with actual 1, and resource 1 (h2) with actual 0.
         for (const char* host : {"h1", "h2"}) {
           auto rm = AddResource(exp, {{"host", host}, {"zone", "z"}});
           AddLibrary(rm, "a", "1");
           auto ilm = AddLibrary(rm, "b", "2");
           auto s = AddMetric(ilm, "s", pdata::MetricDataTypeSum);
           AddPoint(s, {{"k", "x"}, {"j", "y"}}).SetIntVal(1);
           AddPoint(s, {{"k", "y"}}).SetIntVal(2);
           // Has no points, so the pairing of points also runs on two empty lists.
           AddMetric(ilm, "g", pdata::MetricDataTypeGauge);
         }
         for (const char* host : {"h2", "h1"}) {
           auto rm = AddResource(act, {{"zone", "z"}, {"host", host}});
           auto ilm = AddLibrary(rm, "b", "2");
           AddLibrary(rm, "a", "1");
           AddMetric(ilm, "g", pdata::MetricDataTypeGauge);
           auto s = AddMetric(ilm, "s", pdata::MetricDataTypeSum);
           AddPoint(s, {{"k", "y"}}, 5).SetIntVal(2);
           AddPoint(s, {{"j", "y"}, {"k", "x"}}, 7).SetIntVal(1);
         }
       },
       {}},
      {"resources with equal attributes pair in list order",
       kEmpty,
       [](auto& exp, auto& act) {
         // Three resources per side share {host:h}, so only list order can tell them apart: 0
         // pairs with 0, 1 with 1, 2 with 2. The first two pairs agree, and the third sets library
         // "third" against "other".
         for (auto* md : {&exp, &act}) {
           AddLibrary(AddResource(*md, {{"host", "h"}}), "first");
           AddLibrary(AddResource(*md, {{"host", "h"}}), "second");
         }
         AddLibrary(AddResource(exp, {{"host", "h"}}), "third");
         AddLibrary(AddResource(act, {{"host", "h"}}), "other");
       },
       {"instrumentation library Name does not match expected: third, actual: other"}},
      {"every unpaired resource, the missing ones first",
       kEmpty,
       [](auto& exp, auto& act) {
         // Three resources on each side get past the length check. Only h2 pairs, expected 1 with
         // actual 1. The leftovers keep list order and are not sorted, hence h9 before h8.
         AddResource(exp, {{"host", "h1"}});
         AddResource(exp, {{"host", "h2"}});
         AddResource(exp, {{"host", "h3"}});
         AddResource(act, {{"host", "h9"}});
         AddResource(act, {{"host", "h2"}});
         AddResource(act, {{"host", "h8"}});
       },
       {"missing expected resource with attributes: map[host:h1]",
        "missing expected resource with attributes: map[host:h3]",
        "extra resource with attributes: map[host:h9]",
        "extra resource with attributes: map[host:h8]"}},
      {"a resource without attributes is written map[]",
       kEmpty,
       [](auto& exp, auto& act) {
         // One resource on each side, so the pairing decides. An empty set is a set like any other
         // and does not match {host:h1}.
         AddResource(exp, {});
         AddResource(act, {{"host", "h1"}});
       },
       {"missing expected resource with attributes: map[]",
        "extra resource with attributes: map[host:h1]"}},
      {"number of libraries",
       kStandard,
       [](auto&, auto& act) { AddLibrary(act.ResourceMetrics().At(0), "extra"); },
       {"number of instrumentation libraries does not match"}},
      {"library version",
       kStandard,
       [](auto&, auto& act) { Library(act).InstrumentationLibrary().SetVersion("2.0"); },
       {"instrumentation library Version does not match expected: 1.0, actual: 2.0"}},
      {"schema URLs only order the libraries",
       kEmpty,
       [](auto& exp, auto& act) {
         // Sorting puts y (url/a) before x (url/b) on the expected side, and x (url/a) before y
         // (url/b) on the actual one. Position 0 then compares y with x, and the message speaks of
         // names, not URLs.
         auto e = AddResource(exp, {});
         AddLibrary(e, "x", "", "url/b");
         AddLibrary(e, "y", "", "url/a");
         auto a = AddResource(act, {});
         AddLibrary(a, "x", "", "url/a");
         AddLibrary(a, "y", "", "url/b");
       },
       {"instrumentation library Name does not match expected: y, actual: x"}},
      {"number of metrics",
       kStandard,
       [](auto&, auto& act) { AddMetric(Library(act), "m.other", pdata::MetricDataTypeGauge); },
       {"metric slices not of same length"}},
      {"unexpected metrics come before missing ones",
       kStandard,
       [](auto& exp, auto& act) {
         // The names become m.a and m.gauge against m.sum and m.z: still two on each side, so the
         // length check passes, but none in common.
         MetricAt(exp, 0).SetName("m.a");
         MetricAt(act, 1).SetName("m.z");
       },
       {"unexpected metric: m.sum", "unexpected metric: m.z", "missing expected metric: m.a",
        "missing expected metric: m.gauge"}},
      {"of two metrics with one name the later one counts",
       kStandard,
       [](auto& exp, auto& act) {
         MetricAt(exp, 1).SetName("m.sum");  // a sum, then a gauge, both "m.sum"
         // CopyTo brings the name "m.gauge" along, so both actual metrics need the new name. The
         // expected lookup keeps its gauge, the later entry, and both actual gauges are compared
         // with it; the expected sum is never looked at.
         MetricAt(act, 1).CopyTo(MetricAt(act, 0));
         MetricAt(act, 0).SetName("m.sum");  // two gauges "m.sum"
         MetricAt(act, 1).SetName("m.sum");
       },
       {}},
      {"only the first property of the first differing metric in the actual list",
       kStandard,
       [](auto&, auto& act) {
         MetricAt(act, 0).SetUnit("By");
         MetricAt(act, 1).SetDescription("Gauge.");
         MetricAt(act, 1).SetUnit("s");
         // Must follow the edits, which go by position. "m.gauge" sorts before "m.sum", so the
         // gauge now leads the actual list, and its description is checked before its unit. Of the
         // three differences made above, only that one is reported.
         Library(act).Metrics().Sort(
             [](pdata::Metric a, pdata::Metric b) { return a.Name() < b.Name(); });
       },
       {"metric Description does not match expected: The number of things., actual: Gauge."}},
      {"unit",
       kStandard,
       [](auto&, auto& act) { MetricAt(act, 0).SetUnit("By"); },
       {"metric Unit does not match expected: 1, actual: By"}},
      {"data type",
       kStandard,
       [](auto&, auto& act) { MetricAt(act, 1).SetDataType(pdata::MetricDataTypeSummary); },
       {"metric DataType does not match expected: Gauge, actual: Summary"}},
      {"temporality",
       kStandard,
       [](auto&, auto& act) {
         MetricAt(act, 0).Sum().SetAggregationTemporality(pdata::MetricAggregationTemporalityDelta);
       },
       {"metric AggregationTemporality does not match expected: "
        "AGGREGATION_TEMPORALITY_CUMULATIVE, actual: AGGREGATION_TEMPORALITY_DELTA"}},
      {"monotonic flag",
       kStandard,
       [](auto&, auto& act) { MetricAt(act, 0).Sum().SetIsMonotonic(false); },
       {"metric IsMonotonic does not match expected: true, actual: false"}},
      {"the points of other kinds are not compared",
       kEmpty,
       [](auto& exp, auto& act) {
         for (auto* md : {&exp, &act}) {
           AddMetric(AddLibrary(AddResource(*md, {}), "lib"), "h", pdata::MetricDataTypeHistogram);
         }
         // One point against none would fail the length check if the points were fetched, but
         // CompareMetric returns for histograms before that.
         MetricAt(act, 0).Histogram().DataPoints().AppendEmpty().SetCount(3);
       },
       {}},
      {"number of points",
       kStandard,
       [](auto&, auto& act) {
         // Three points against two end at the length check, so no attribute set is listed.
         AddPoint(MetricAt(act, 0), {{"k", "c"}}).SetIntVal(3);
       },
       {"datapoints for metric: `m.sum`, do not match expected",
        "length of datapoints don't match"}},
      {"every unpaired point",
       kStandard,
       [](auto& exp, auto& act) {
         // Two points remain on each side, with sets {k:x}, {k:b} against {k:a}, {k:b n:7}. The
         // shared k:b is not enough, since whole sets have to be equal, so all four are reported.
         SumPoint(exp, 0).Attributes().UpdateString("k", "x");
         SumPoint(act, 1).Attributes().InsertInt("n", 7);
       },
       {"datapoints for metric: `m.sum`, do not match expected",
        "metric missing expected datapoint with attributes: map[k:x]",
        "metric missing expected datapoint with attributes: map[k:b]",
        "metric has extra datapoint with attributes: map[k:a]",
        "metric has extra datapoint with attributes: map[k:b n:7]"}},
      {"an integer point against a float point",
       kStandard,
       [](auto&, auto& act) { SumPoint(act, 1).SetDoubleVal(2); },
       {"datapoints for metric: `m.sum`, do not match expected",
        "datapoint with attributes: map[k:b], does not match expected",
        "metric datapoint types don't match: expected type: int, actual type: double"}},
      {"a point without a value",
       kStandard,
       [](auto& exp, auto& act) {
         // Both sides get a third point with the same set, so the two pair. The type check then
         // tells an unset value from an integer 0.
         AddPoint(MetricAt(exp, 0), {{"k", "c"}});
         AddPoint(MetricAt(act, 0), {{"k", "c"}}).SetIntVal(0);
       },
       {"datapoints for metric: `m.sum`, do not match expected",
        "datapoint with attributes: map[k:c], does not match expected",
        "metric datapoint types don't match: expected type: none, actual type: int"}},
      {"integer value",
       kStandard,
       [](auto&, auto& act) { SumPoint(act, 0).SetIntVal(-5); },
       {"datapoints for metric: `m.sum`, do not match expected",
        "datapoint with attributes: map[k:a], does not match expected",
        "metric datapoint IntVal doesn't match expected: 1, actual: -5"}},
      {"float value, six digits",
       kStandard,
       [](auto&, auto& act) { GaugePoint(act).SetDoubleVal(1.0000004); },
       {"datapoints for metric: `m.gauge`, do not match expected",
        "datapoint with attributes: map[k:a], does not match expected",
        "metric datapoint DoubleVal doesn't match expected: 1.500000, actual: 1.000000"}},
      {"two NaN values differ",
       kStandard,
       [](auto& exp, auto& act) {
         // The sets {k:a} still pair; it is the value comparison that fails, because a NaN is not
         // equal to itself.
         GaugePoint(exp).SetDoubleVal(kNaN);
         GaugePoint(act).SetDoubleVal(kNaN);
       },
       {"datapoints for metric: `m.gauge`, do not match expected",
        "datapoint with attributes: map[k:a], does not match expected",
        "metric datapoint DoubleVal doesn't match expected: NaN, actual: NaN"}},
      {"a NaN attribute never pairs",
       kStandard,
       [](auto& exp, auto& act) {
         // Here the NaN sits in the attribute set, so the pairing itself fails and the equal
         // values 1.5 are never compared. The same set shows up once as missing and once as extra.
         GaugePoint(exp).Attributes().InsertDouble("f", kNaN);
         GaugePoint(act).Attributes().InsertDouble("f", kNaN);
       },
       {"datapoints for metric: `m.gauge`, do not match expected",
        "metric missing expected datapoint with attributes: map[f:NaN k:a]",
        "metric has extra datapoint with attributes: map[f:NaN k:a]"}},
      {"a differing point is written with its keys ascending",
       kStandard,
       [](auto& exp, auto& act) {
         // The entries are stored as k, zone, db, while the message has db, k, zone. The value
         // changed below is needed as well, since a set is written only for a point that differs
         // or does not pair.
         for (auto* md : {&exp, &act}) {
           SetAttrs(SumPoint(*md, 0).Attributes(), {{"zone", "z1"}, {"db", "vorn"}});
         }
         SumPoint(act, 0).SetIntVal(9);
       },
       {"datapoints for metric: `m.sum`, do not match expected",
        "datapoint with attributes: map[db:vorn k:a zone:z1], does not match expected",
        "metric datapoint IntVal doesn't match expected: 1, actual: 9"}},
      {"of a key held twice the later entry counts",
       kStandard,
       [](auto& exp, auto&) {
         // Only a decoded list holds a key twice: "k" is "x", then "a".
         proto::common::v1::KeyValue first;
         first.Key = "k";
         // This handle writes into `first` through a pointer, so the value has to be set before
         // `first` is moved into the list.
         pdata::AttributeValue(&first.Value).SetStringVal("x");
         auto& entries = pdata::internal::Deref(SumPoint(exp, 0).Attributes());
         // Goes in front of the present "k" = "a", which leaves "a" as the later entry and the set
         // equal to the actual {k:a}. Placed at the end, "x" would count and the points would not
         // pair.
         entries.insert(entries.begin(), std::move(first));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // Each side comes from its own call. Copying one handle to the other could leave both on the
    // same batch, and an edit of one would then show in both.
    pdata::Metrics exp = c.base == kStandard ? Standard() : pdata::NewMetrics();
    pdata::Metrics act = c.base == kStandard ? Standard() : pdata::NewMetrics();
    c.build(exp, act);
    const Error got = CompareMetrics(exp, act);
    EXPECT_TRUE(errors::DeepEqual(got, Want(c.want))) << got.message();
  }
}

TEST(CompareMetricsTest, OptionsChangeClonesOnly) {
  const pdata::Metrics exp = Standard();
  const pdata::Metrics act = Standard();
  // This and the unit set on the next line make the batches differ; without the first option
  // below, the comparison would report the unpaired points.
  SetAttrs(SumPoint(act, 0).Attributes(), {{"z", "1"}, {"a", "2"}});
  MetricAt(act, 1).SetUnit("s");
  std::vector<std::string> seen;
  const std::vector<CompareOption> options = {
      [&](pdata::Metrics& e, pdata::Metrics& a) {
        // The clones still have the same content as the originals here, so these checks ask
        // whether the handles refer to the same batch, not whether the contents agree.
        EXPECT_NE(e, exp);
        EXPECT_NE(a, act);
        seen.push_back("first");
        MetricAt(a, 1).SetUnit("1");
        // Inserted as a, z while the actual point holds z, a, so the match also depends on the
        // comparison sorting the entries.
        SetAttrs(SumPoint(e, 0).Attributes(), {{"a", "2"}, {"z", "1"}});
      },
      [&](pdata::Metrics&, pdata::Metrics&) { seen.push_back("second"); },
  };
  // An empty error converts to false, so this expects a match.
  EXPECT_FALSE(CompareMetrics(exp, act, options));
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  // The caller's batches are as they were: unit and attribute order kept.
  EXPECT_EQ(MetricAt(act, 1).Unit(), "s");
  EXPECT_EQ(MetricAt(exp, 1).Unit(), "1");
  const pdata::AttributeMap attrs = SumPoint(act, 0).Attributes();
  std::vector<std::string> keys;
  attrs.Range([&](const std::string& k, pdata::AttributeValue) {
    keys.push_back(k);
    return true;
  });
  // This is the order of insertion. Had the comparison sorted the caller's own list, the keys
  // would read a, k, z.
  EXPECT_EQ(keys, (std::vector<std::string>{"k", "z", "a"}));
  // The option added two entries to the expected clone; the original still has only "k".
  EXPECT_EQ(SumPoint(exp, 0).Attributes().Len(), 1);
}

TEST(CompareMetricsTest, DirectCallsSortWhatTheyAreGiven) {
  const pdata::Metrics exp = Standard(), act = Standard();
  // `md` is a copy of the handle and refers to the same batch, so the edits in the loop reach
  // `exp` and `act`.
  for (const auto& md : {exp, act}) {
    // Appends "a.lib" after "lib", and the next line appends "b" after "k", so both lists start
    // out of order and a sort leaves a visible trace.
    AddLibrary(md.ResourceMetrics().At(0), "a.lib");
    SetAttrs(SumPoint(md, 0).Attributes(), {{"b", "1"}});
  }
  EXPECT_FALSE(CompareResourceMetrics(exp.ResourceMetrics().At(0), act.ResourceMetrics().At(0)));
  for (const auto& md : {exp, act}) {
    EXPECT_EQ(Library(md, 0, 0).InstrumentationLibrary().Name(), "a.lib");
    // "lib" with its metrics has moved to index 1 behind "a.lib", so SumPoint, which reads library
    // 0, would no longer find the sum.
    const auto point = Library(md, 0, 1).Metrics().At(0).Sum().DataPoints().At(0);
    // Reads the entries as stored. "b" in front of "k" shows that a direct call sorts the points'
    // attributes in the caller's batch, not only the libraries.
    EXPECT_EQ(pdata::internal::Deref(point.Attributes())[0].Key, "b");
  }
}

TEST(CompareHelpersTest, NamesOrderAndTable) {
  EXPECT_EQ(numberTypeToString(pdata::MetricValueTypeInt), "int");
  EXPECT_EQ(numberTypeToString(pdata::MetricValueTypeDouble), "double");
  EXPECT_EQ(numberTypeToString(pdata::MetricValueTypeNone), "none");
  // A number that names no constant takes the same default branch as a point without a value.
  EXPECT_EQ(numberTypeToString(static_cast<pdata::MetricValueType>(7)), "none");

  pdata::Metrics md = pdata::NewMetrics();
  auto rm = AddResource(md, {});
  // (schema URL, name, version): the URL decides, then the name, then the version.
  auto a = AddLibrary(rm, "z", "9", "a");
  auto b = AddLibrary(rm, "a", "1", "b");
  auto c = AddLibrary(rm, "a", "2", "b");
  // The name is a single byte, 255 when unsigned. Read as signed it would be -1 and go before "a",
  // which is 97. The empty version has no say, since the names already differ.
  auto d = AddLibrary(rm, "\xff", "", "b");
  // By name and version `a` would go last of the two, "z" and "9" against "a" and "1"; the schema
  // URL "a" before "b" puts it first.
  EXPECT_TRUE(sortInstrumentationLibrary(a, b));
  EXPECT_FALSE(sortInstrumentationLibrary(b, a));
  EXPECT_TRUE(sortInstrumentationLibrary(b, c));
  EXPECT_TRUE(sortInstrumentationLibrary(c, d));  // bytes compare unsigned
  // An ordering used for sorting must be strict, so a group may not go before itself.
  EXPECT_FALSE(sortInstrumentationLibrary(b, b));

  auto ilm = AddLibrary(rm, "lib");
  auto first = AddMetric(ilm, "m", pdata::MetricDataTypeGauge);
  auto other = AddMetric(ilm, "n", pdata::MetricDataTypeGauge);
  auto later = AddMetric(ilm, "m", pdata::MetricDataTypeSum);
  const auto by_name = metricsByName(ilm.Metrics());
  // Three metrics were added under two names, so the second "m" has to replace the first and not
  // add an entry.
  ASSERT_EQ(by_name.size(), 2u);
  EXPECT_EQ(by_name.at("m"), later);
  EXPECT_NE(by_name.at("m"), first);
  EXPECT_EQ(by_name.at("n"), other);
}

}  // namespace
}  // namespace ambrel::scrapertest
