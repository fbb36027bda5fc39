// Allocation counts of the operations that must not allocate: the executable
// replaces the global operator new with a counting one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "model/pdata/attribute_map.h"
#include "model/pdata/attribute_value.h"
#include "model/pdata/logs.h"
#include "model/pdata/metrics.h"
#include "model/pdata/traces.h"

namespace {
// Opens the count only around a measured call, so allocations by the test framework and by the
// set-up code stay out of it. Both variables are plain, not atomic, so a count is exact only while
// no other thread allocates.
bool counting = false;
int64_t allocations = 0;
}  // namespace

// g++ sees free() meet the pointer of an operator new once both are inlined,
// which is what these replacements are meant to do.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  // The library's default array form of new forwards here, so array allocations are counted too.
  if (counting) ++allocations;
  // malloc(0) may return null, which the next line would take for exhaustion, so a request for
  // zero bytes asks for one.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// Both delete forms must end in free, because the pointers come from malloc above; free needs no
// size.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ambrel::pdata {
namespace {

// The number of allocations that f makes.
template <class F>
int64_t Allocations(F&& f) {
  // The count restarts at zero on each call, so calls must not be nested: an inner one would reset
  // the outer count and close the gate early.
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

TEST(AllocationTest, ListsAndAttributes) {
  AttributeValueSlice list = NewAttributeValueSlice();
  for (int i = 0; i < 4; ++i) list.AppendEmpty().SetIntVal(i);
  AttributeMap map = NewAttributeMap();
  map.InsertString("name", "value");
  map.InsertInt("n", 1);

  // The expectation inside the lambda is measured as well, so a result of 0 also relies on a
  // passing check not allocating.
  EXPECT_EQ(Allocations([&] {
              int64_t sum = 0;
              for (int64_t i = 0; i < list.Len(); ++i) sum += list.At(i).IntVal();
              sum += map.Len() + map.Get("n").first.IntVal();
              sum += static_cast<int64_t>(map.Get("name").first.StringVal().size());
              map.Range([&](const std::string& k, AttributeValue) {
                sum += static_cast<int64_t>(k.size());  // short keys: no copy allocates
                return true;
              });
              // The terms are the list 0+1+2+3 = 6, the map length 2, the value 1 of "n", the 5
              // characters of "value", and the key lengths 4 + 1 = 5.
              EXPECT_EQ(sum, 6 + 2 + 1 + 5 + 5);
            }),
            0);

  AttributeValueSlice empty = NewAttributeValueSlice();
  EXPECT_EQ(Allocations([&] { list.MoveAndAppendTo(empty); }), 0);
  EXPECT_EQ(empty.Len(), 4);
  // Growing to 100 may cost the new buffer and nothing else, so the elements have to be moved into
  // it without allocating for themselves.
  EXPECT_EQ(Allocations([&] { empty.EnsureCapacity(100); }), 1);
  EXPECT_EQ(Allocations([&] { map.EnsureCapacity(8); }), 1);
  // Depends on the line before: with room for 8 entries the third one needs no new buffer, and
  // both texts are short enough to be stored inside their strings.
  EXPECT_EQ(Allocations([&] { map.InsertString("k2", "short"); }), 0);
}

TEST(AllocationTest, CountsAndTreeAccessors) {
  const Metrics md = NewMetrics();
  const MetricSlice metrics =
      md.ResourceMetrics().AppendEmpty().InstrumentationLibraryMetrics().AppendEmpty().Metrics();
  for (int m = 0; m < 3; ++m) {
    const Metric metric = metrics.AppendEmpty();
    // The first two metrics are sums with four points each and the last is a summary without
    // points, which gives the 3 metrics and 8 points expected below.
    metric.SetDataType(m == 2 ? MetricDataTypeSummary : MetricDataTypeSum);
    if (m == 2) continue;
    for (int p = 0; p < 4; ++p) {
      const NumberDataPoint point = metric.Sum().DataPoints().AppendEmpty();
      point.SetIntVal(p);
      point.Attributes().InsertString("db", "x");
    }
  }
  // Made before the measurement so that its own construction is not counted.
  const Metrics target = NewMetrics();

  EXPECT_EQ(Allocations([&] {
              EXPECT_EQ(md.MetricCount(), 3);
              EXPECT_EQ(md.DataPointCount(), 8);
              const Metric m =
                  md.ResourceMetrics().At(0).InstrumentationLibraryMetrics().At(0).Metrics().At(1);
              EXPECT_EQ(m.DataType(), MetricDataTypeSum);
              EXPECT_EQ(m.Sum().DataPoints().At(3).IntVal(), 3);
              EXPECT_EQ(m.Sum().DataPoints().At(3).Attributes().Get("db").first.StringVal(), "x");
              EXPECT_EQ(m.Name().size(), 0u);
              // Comes last, because the reads above need the tree still in place under md.
              md.ResourceMetrics().MoveAndAppendTo(target.ResourceMetrics());
            }),
            0);
  EXPECT_EQ(target.DataPointCount(), 8);
}

TEST(AllocationTest, TraceAndLogCountsAndAccessors) {
  const Traces td = NewTraces();
  const SpanSlice spans =
      td.ResourceSpans().AppendEmpty().InstrumentationLibrarySpans().AppendEmpty().Spans();
  // One event per span, so that the event accessor below has an element to read.
  for (int i = 0; i < 3; ++i) spans.AppendEmpty().Events().AppendEmpty();
  const Logs ld = NewLogs();
  ld.ResourceLogs()
      .AppendEmpty()
      .InstrumentationLibraryLogs()
      .AppendEmpty()
      .LogRecords()
      .AppendEmpty();
  const Traces target = NewTraces();

  EXPECT_EQ(Allocations([&] {
              EXPECT_EQ(td.SpanCount(), 3);
              EXPECT_EQ(ld.LogRecordCount(), 1);
              const Span s = spans.At(2);
              EXPECT_EQ(s.Events().At(0).Name().size(), 0u);
              // Nothing has set these fields, so the span must report the unset code and an empty
              // identifier, and reading them must not allocate.
              EXPECT_EQ(s.Status().Code(), StatusCodeUnset);
              EXPECT_TRUE(s.TraceID().IsEmpty());
              // Going to the internal wrapper and back has to be free, which rules out a copy of
              // the record in either direction.
              EXPECT_EQ(TracesFromInternalRep(td.InternalRep()), td);
              EXPECT_EQ(LogsFromInternalRep(ld.InternalRep()), ld);
              td.ResourceSpans().MoveAndAppendTo(target.ResourceSpans());
            }),
            0);
  EXPECT_EQ(target.SpanCount(), 3);
}

}  // namespace
}  // namespace ambrel::pdata
