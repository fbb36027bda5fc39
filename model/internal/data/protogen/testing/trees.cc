/*
 * Builds record trees in memory for the three signals, in three sorts. The sample trees are small
 * and put varied values into their fields, the point batches scale with a requested number of
 * points, and the nested ones reach a requested depth. Trees are put together from the inside out:
 * a record is filled while a local pointer owns it and then moved into its parent, after which
 * that local is null. Values come from constants and loop indexes alone, so equal arguments give
 * equal trees. One function returns encoded bytes instead of a tree, for an entry whose value
 * field is absent.
 */
#include "model/internal/data/protogen/testing/trees.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/protort/wire.h"

namespace ambrel::protogen::testing {

namespace {

namespace common = proto::common::v1;
namespace metrics = proto::metrics::v1;
namespace trace = proto::trace::v1;
namespace logs = proto::logs::v1;

// Both arguments are taken by value and moved on, so a one-of member that owns a nested record
// passes its ownership to the entry.
common::KeyValue Attr(std::string key, common::isAnyValue_Value value) {
  common::KeyValue kv;
  kv.Key = std::move(key);
  kv.Value.Value = std::move(value);
  return kv;
}

common::KeyValue Str(std::string key, std::string value) {
  return Attr(std::move(key), common::AnyValue_StringValue{std::move(value)});
}

// One attribute of every value kind, with nested arrays and maps.
std::vector<common::KeyValue> AllValueKinds() {
  std::vector<common::KeyValue> out;
  out.push_back(Str("s", "text"));
  // An empty string is still a chosen one-of member, which differs from a value with no member
  // chosen.
  out.push_back(Str("empty", ""));
  out.push_back(Attr("b", common::AnyValue_BoolValue{false}));
  out.push_back(Attr("i", common::AnyValue_IntValue{-42}));
  out.push_back(Attr("d", common::AnyValue_DoubleValue{2.5}));
  out.push_back(Attr("bytes", common::AnyValue_BytesValue{protort::Slice<uint8_t>{0, 1, 255}}));
  auto array = std::make_unique<common::ArrayValue>();
  // The elements are values, not pointers, so resizing creates all three at once and the lines
  // below fill them by index: an integer, a key/value list and an empty array.
  array->Values.resize(3);
  array->Values[0].Value = common::AnyValue_IntValue{1};
  auto inner = std::make_unique<common::KeyValueList>();
  inner->Values.push_back(Str("k", "v"));
  // The empty braces pass a value-initialized one-of, so this entry has a key and a value record
  // for which no member is named.
  inner->Values.push_back(Attr("none", {}));
  array->Values[1].Value = common::AnyValue_KvlistValue{std::move(inner)};
  array->Values[2].Value = common::AnyValue_ArrayValue{std::make_unique<common::ArrayValue>()};
  out.push_back(Attr("array", common::AnyValue_ArrayValue{std::move(array)}));
  return out;
}

common::InstrumentationLibrary Library() {
  common::InstrumentationLibrary lib;
  lib.Name = "ambreld/test";
  lib.Version = "1.0";
  return lib;
}

proto::resource::v1::Resource Resource() {
  proto::resource::v1::Resource r;
  r.Attributes = AllValueKinds();
  r.DroppedAttributesCount = 3;
  return r;
}

// The bytes count up from seed and wrap at 256, so seed 250 gives 250 to 255 and then 0, 1 and on.
// Neighbouring bytes always differ, so an identifier of two or more bytes is never all zeros, even
// with seed 0.
template <class Id>
Id MakeId(uint8_t seed) {
  std::array<uint8_t, Id::kLength> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  return Id(bytes);
}

// The flag picks the one-of member. The two identifiers start at different bytes, 1 and 17, so one
// cannot pass for the start of the other.
metrics::Exemplar Exemplar(bool integer) {
  metrics::Exemplar e;
  e.FilteredAttributes.push_back(Str("f", "x"));
  e.TimeUnixNano = 1000;
  if (integer) {
    e.Value = metrics::Exemplar_AsInt{-7};
  } else {
    e.Value = metrics::Exemplar_AsDouble{0.125};
  }
  e.SpanId = MakeId<data::SpanID>(1);
  e.TraceId = MakeId<data::TraceID>(17);
  return e;
}

// The exemplar gets the same flag as the point, so a point and its exemplar hold the same kind of
// number.
std::unique_ptr<metrics::NumberDataPoint> NumberPoint(bool integer) {
  auto p = std::make_unique<metrics::NumberDataPoint>();
  p->Attributes = AllValueKinds();
  p->StartTimeUnixNano = 1;
  p->TimeUnixNano = 2;
  if (integer) {
    p->Value = metrics::NumberDataPoint_AsInt{-5};
  } else {
    p->Value = metrics::NumberDataPoint_AsDouble{1.5};
  }
  p->Exemplars.push_back(Exemplar(integer));
  p->Flags = 1;
  return p;
}

// Data stays unset here; the caller chooses the kind of metric by assigning it before moving the
// metric into a library.
std::unique_ptr<metrics::Metric> NewMetric(std::string name) {
  auto m = std::make_unique<metrics::Metric>();
  m->Name = std::move(name);
  m->Description = "a metric";
  m->Unit = "1";
  return m;
}

// The layout of the point batches, the one a receiver produces: a metric
// every kPointsPerMetric points, and a resource with one library every
// kPointsPerResource points.
constexpr int kPointsPerMetric = 100;
// This must remain a multiple of kPointsPerMetric. LibraryOfPoint is called only at the first
// point of a metric, so a resource boundary between two such points would be missed.
constexpr int kPointsPerResource = 10 * kPointsPerMetric;

// The library that point i's metric goes to: a new resource (service and
// host attributes) with a new library at the first point of a resource.
metrics::InstrumentationLibraryMetrics& LibraryOfPoint(metrics::MetricsData& md, int i) {
  // Calls have to come in rising order starting at point 0, because the other points rely on a
  // resource already being at the back of the list. Points 100 to 900 reuse the resource made at
  // 0, and point 1000 adds "receiver-1000". A second call with the same multiple of 1000 would add
  // another resource.
  if (i % kPointsPerResource == 0) {
    auto rm = std::make_unique<metrics::ResourceMetrics>();
    rm->Resource.Attributes.push_back(Str("service.name", "receiver-" + std::to_string(i)));
    rm->Resource.Attributes.push_back(Str("host.name", "db-host"));
    auto lib = std::make_unique<metrics::InstrumentationLibraryMetrics>();
    lib->InstrumentationLibrary.Name = "ambreld/postgresql";
    rm->InstrumentationLibraryMetrics.push_back(std::move(lib));
    md.ResourceMetrics.push_back(std::move(rm));
  }
  // The reference is to a record held through a pointer, so it stays valid when the lists around
  // it grow.
  return *md.ResourceMetrics.back()->InstrumentationLibraryMetrics.back();
}

// What every point of a batch has: `attributes` string attributes and two
// times, all depending on i.
template <class Point>
void SetPointHead(Point& p, int i, int attributes) {
  // The key depends on the attribute and the value on the point: point 7 with two attributes gets
  // attribute.0 and attribute.1, both "value-7". A count of zero adds none.
  for (int a = 0; a < attributes; ++a) {
    p.Attributes.push_back(Str("attribute." + std::to_string(a), "value-" + std::to_string(i)));
  }
  // The two times are exactly ten seconds apart at every point, and both move on by one nanosecond
  // per point. The exemplar times in AddExemplars fall halfway between them.
  p.StartTimeUnixNano = 1'650'000'000'000'000'000 + static_cast<uint64_t>(i);
  p.TimeUnixNano = 1'650'000'010'000'000'000 + static_cast<uint64_t>(i);
}

// Point i's two exemplars: an integer one and a float one.
void AddExemplars(int i, std::vector<metrics::Exemplar>& out) {
  for (int e = 0; e < 2; ++e) {
    // The reference lasts only until the next emplace_back, which may move the list's elements, so
    // it is taken anew in each round.
    metrics::Exemplar& x = out.emplace_back();
    x.FilteredAttributes.push_back(Str("client.address", "10.0.0." + std::to_string(e)));
    x.TimeUnixNano = 1'650'000'005'000'000'000 + static_cast<uint64_t>(i);
    if (e == 0) {
      x.Value = metrics::Exemplar_AsInt{i};
    } else {
      x.Value = metrics::Exemplar_AsDouble{i * 0.5};
    }
    // Both exemplars of a point share a trace identifier, while e sets their span identifiers
    // apart. The seeds are cut to one byte, so identifiers repeat every 256 points.
    x.TraceId = MakeId<data::TraceID>(static_cast<uint8_t>(i + 1));
    x.SpanId = MakeId<data::SpanID>(static_cast<uint8_t>(i + e + 1));
  }
}

// A histogram point of either kind with the fields both kinds have.
template <class Point>
std::unique_ptr<Point> NewHistogramPoint(int i, int attributes) {
  // This compiles for both histogram kinds because they use the same names for the fields set
  // here; buckets differ and are left to the two callers.
  auto p = std::make_unique<Point>();
  SetPointHead(*p, i, attributes);
  p->Count = 1000 + static_cast<uint64_t>(i);
  p->Sum = i * 1.75;
  AddExemplars(i, p->Exemplars);
  return p;
}

// Ten bucket counts over nine explicit bounds.
std::unique_ptr<metrics::HistogramDataPoint> ExplicitPoint(int i, int attributes) {
  auto p = NewHistogramPoint<metrics::HistogramDataPoint>(i, attributes);
  p->BucketCounts = protort::Slice<uint64_t>::Make(10);
  // The step of 37 spreads the counts and the remainder keeps them below 500. Point 200 gives 200,
  // 237 and so on up to 496, then 533 wraps to 33. Varints of one and of two bytes therefore both
  // occur, the change being at 128.
  for (uint64_t b = 0; b < 10; ++b) p->BucketCounts[b] = (static_cast<uint64_t>(i) + b * 37) % 500;
  // There is one bound fewer than there are counts, since the last bucket takes what lies above
  // 2.5.
  p->ExplicitBounds = protort::Slice<double>{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
  return p;
}

// Eight positive and four negative buckets at scale 3.
std::unique_ptr<metrics::ExponentialHistogramDataPoint> ExponentialPoint(int i, int attributes) {
  auto p = NewHistogramPoint<metrics::ExponentialHistogramDataPoint>(i, attributes);
  p->Scale = 3;
  // The remainders keep each field small but changing from point to point. Point 199 gets a zero
  // count of 3, a positive offset of 19 with counts 199 to 206, and a negative offset of -4 with
  // 99 as its last count.
  p->ZeroCount = static_cast<uint64_t>(i % 7);
  p->Positive.Offset = i % 20;
  p->Positive.BucketCounts = protort::Slice<uint64_t>::Make(8);
  for (uint64_t b = 0; b < 8; ++b) p->Positive.BucketCounts[b] = static_cast<uint64_t>(i) % 300 + b;
  p->Negative.Offset = -(i % 5);
  p->Negative.BucketCounts = protort::Slice<uint64_t>{1, 2, 3, static_cast<uint64_t>(i % 100)};
  return p;
}

}  // namespace

// One library holds a metric of each data kind, followed by the nearly empty cases. Each metric is
// filled, given its data and moved into the library, and the library and resource are moved last,
// since their local pointers cannot be used after that.
metrics::MetricsData SampleMetrics() {
  metrics::MetricsData md;
  auto rm = std::make_unique<metrics::ResourceMetrics>();
  rm->Resource = Resource();
  rm->SchemaUrl = "https://schema/r";
  auto ilm = std::make_unique<metrics::InstrumentationLibraryMetrics>();
  ilm->InstrumentationLibrary = Library();
  ilm->SchemaUrl = "https://schema/l";

  auto gauge = NewMetric("gauge");
  auto g = std::make_unique<metrics::Gauge>();
  // One float point and one integer point, so a single list holds both members of the value
  // one-of.
  g->DataPoints.push_back(NumberPoint(false));
  g->DataPoints.push_back(NumberPoint(true));
  gauge->Data = metrics::Metric_Gauge{std::move(g)};
  ilm->Metrics.push_back(std::move(gauge));

  auto sum = NewMetric("sum");
  auto s = std::make_unique<metrics::Sum>();
  s->DataPoints.push_back(NumberPoint(true));
  s->AggregationTemporality = metrics::AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE;
  s->IsMonotonic = true;
  sum->Data = metrics::Metric_Sum{std::move(s)};
  ilm->Metrics.push_back(std::move(sum));

  auto histogram = NewMetric("histogram");
  auto h = std::make_unique<metrics::Histogram>();
  auto hp = std::make_unique<metrics::HistogramDataPoint>();
  hp->Attributes.push_back(Str("h", "1"));
  hp->StartTimeUnixNano = 10;
  hp->TimeUnixNano = 20;
  // The count is the sum of the three buckets, 1 + 0 + 5, and two bounds separate them.
  hp->Count = 6;
  hp->Sum = 12.75;
  hp->BucketCounts = protort::Slice<uint64_t>{1, 0, 5};
  hp->ExplicitBounds = protort::Slice<double>{0.5, 10};
  hp->Exemplars.push_back(Exemplar(false));
  hp->Flags = 1;
  h->DataPoints.push_back(std::move(hp));
  h->AggregationTemporality = metrics::AggregationTemporality_AGGREGATION_TEMPORALITY_DELTA;
  histogram->Data = metrics::Metric_Histogram{std::move(h)};
  ilm->Metrics.push_back(std::move(histogram));

  auto exponential = NewMetric("exponential");
  auto eh = std::make_unique<metrics::ExponentialHistogram>();
  auto ep = std::make_unique<metrics::ExponentialHistogramDataPoint>();
  ep->Attributes.push_back(Str("e", "1"));
  ep->StartTimeUnixNano = 10;
  ep->TimeUnixNano = 20;
  ep->Count = 400;
  ep->Sum = -3.5;
  ep->Scale = -3;
  ep->ZeroCount = 2;
  ep->Positive.Offset = -2;
  ep->Positive.BucketCounts = protort::Slice<uint64_t>{1, 300, 0};
  // This is the largest signed 32-bit value, while the positive offset above is negative, so both
  // signs are covered.
  ep->Negative.Offset = 2147483647;
  // The one is made 64 bits wide before the shift, as shifting a plain int by 63 is undefined. The
  // result has only its top bit set and needs a ten-byte varint, the longest there is.
  ep->Negative.BucketCounts = protort::Slice<uint64_t>{uint64_t{1} << 63};
  ep->Flags = 1;
  ep->Exemplars.push_back(Exemplar(true));
  eh->DataPoints.push_back(std::move(ep));
  // This is none of the named values. In the protobuf wire format a negative enumeration is
  // sign-extended to 64 bits and so also takes ten bytes.
  eh->AggregationTemporality = static_cast<metrics::AggregationTemporality>(-1);
  exponential->Data = metrics::Metric_ExponentialHistogram{std::move(eh)};
  ilm->Metrics.push_back(std::move(exponential));

  auto summary = NewMetric("summary");
  auto sm = std::make_unique<metrics::Summary>();
  auto sp = std::make_unique<metrics::SummaryDataPoint>();
  sp->Attributes.push_back(Str("q", "1"));
  sp->StartTimeUnixNano = 10;
  sp->TimeUnixNano = 20;
  sp->Count = 3;
  sp->Sum = 9;
  // The values come out as 0, 2 and 4, so the first entry has zero in both of its fields.
  for (double q : {0.0, 0.5, 1.0}) {
    auto v = std::make_unique<metrics::SummaryDataPoint_ValueAtQuantile>();
    v->Quantile = q;
    v->Value = q * 4;
    sp->QuantileValues.push_back(std::move(v));
  }
  sp->Flags = 1;
  sm->DataPoints.push_back(std::move(sp));
  summary->Data = metrics::Metric_Summary{std::move(sm)};
  ilm->Metrics.push_back(std::move(summary));

  auto empty = NewMetric("empty gauge");
  // The gauge member is chosen here but has no points, whereas the metric added after it has no
  // name and no data at all.
  empty->Data = metrics::Metric_Gauge{std::make_unique<metrics::Gauge>()};
  ilm->Metrics.push_back(std::move(empty));
  ilm->Metrics.push_back(std::make_unique<metrics::Metric>());

  rm->InstrumentationLibraryMetrics.push_back(std::move(ilm));
  // An empty library, and below it an empty resource, follow the filled ones. They are default
  // records, not null pointers, so code that walks the tree can dereference every element.
  rm->InstrumentationLibraryMetrics.push_back(
      std::make_unique<metrics::InstrumentationLibraryMetrics>());
  md.ResourceMetrics.push_back(std::move(rm));
  md.ResourceMetrics.push_back(std::make_unique<metrics::ResourceMetrics>());
  return md;
}

trace::TracesData SampleTraces() {
  trace::TracesData td;
  auto rs = std::make_unique<trace::ResourceSpans>();
  rs->Resource = Resource();
  rs->SchemaUrl = "https://schema/r";
  auto ils = std::make_unique<trace::InstrumentationLibrarySpans>();
  ils->InstrumentationLibrary = Library();
  ils->SchemaUrl = "https://schema/l";
  // The two spans differ only in their identifiers and kind. The seeds for trace, span and parent
  // start at 1, 40 and 80, so the three stay distinct within a span.
  for (int i = 0; i < 2; ++i) {
    auto span = std::make_unique<trace::Span>();
    span->TraceId = MakeId<data::TraceID>(static_cast<uint8_t>(1 + i));
    span->SpanId = MakeId<data::SpanID>(static_cast<uint8_t>(40 + i));
    span->TraceState = "k=v";
    span->ParentSpanId = MakeId<data::SpanID>(static_cast<uint8_t>(80 + i));
    span->Name = "operation";
    // The second span takes a kind outside the named values, the negative case that SampleMetrics
    // covers for temporality.
    span->Kind = i == 0 ? trace::Span_SPAN_KIND_CLIENT : static_cast<trace::Span_SpanKind>(-1);
    span->StartTimeUnixNano = 100;
    span->EndTimeUnixNano = 200;
    span->Attributes = AllValueKinds();
    span->DroppedAttributesCount = 1;
    auto event = std::make_unique<trace::Span_Event>();
    event->TimeUnixNano = 150;
    event->Name = "event";
    event->Attributes.push_back(Str("e", "1"));
    event->DroppedAttributesCount = 2;
    span->Events.push_back(std::move(event));
    // A default event follows the filled one, so the list also has an element with nothing set.
    span->Events.push_back(std::make_unique<trace::Span_Event>());
    span->DroppedEventsCount = 3;
    auto link = std::make_unique<trace::Span_Link>();
    link->TraceId = MakeId<data::TraceID>(9);
    link->SpanId = MakeId<data::SpanID>(99);
    link->TraceState = "a=b";
    link->Attributes.push_back(Str("l", "1"));
    link->DroppedAttributesCount = 4;
    span->Links.push_back(std::move(link));
    // Above 127, so this count needs two varint bytes where the other dropped counts need one.
    span->DroppedLinksCount = 300;
    span->Status.Message = "failed";
    span->Status.Code = trace::Status_STATUS_CODE_ERROR;
    ils->Spans.push_back(std::move(span));
  }
  rs->InstrumentationLibrarySpans.push_back(std::move(ils));
  td.ResourceSpans.push_back(std::move(rs));
  return td;
}

logs::LogsData SampleLogs() {
  logs::LogsData ld;
  auto rl = std::make_unique<logs::ResourceLogs>();
  rl->Resource = Resource();
  rl->SchemaUrl = "https://schema/r";
  auto ill = std::make_unique<logs::InstrumentationLibraryLogs>();
  ill->InstrumentationLibrary = Library();
  ill->SchemaUrl = "https://schema/l";
  for (int i = 0; i < 2; ++i) {
    auto rec = std::make_unique<logs::LogRecord>();
    rec->TimeUnixNano = 1234;
    rec->SeverityNumber = logs::SeverityNumber_SEVERITY_NUMBER_WARN;
    rec->SeverityText = "WARN";
    rec->Name = "name";
    rec->Body.Value = common::AnyValue_StringValue{"body"};
    rec->Attributes = AllValueKinds();
    rec->DroppedAttributesCount = 5;
    // Bits are set in the highest and the lowest byte, and the value is too large for a signed
    // 32-bit integer.
    rec->Flags = 0xff000001;
    rec->TraceId = MakeId<data::TraceID>(static_cast<uint8_t>(3 + i));
    rec->SpanId = MakeId<data::SpanID>(static_cast<uint8_t>(30 + i));
    ill->LogRecords.push_back(std::move(rec));
  }
  rl->InstrumentationLibraryLogs.push_back(std::move(ill));
  ld.ResourceLogs.push_back(std::move(rl));
  return ld;
}

// For 2500 points this gives 25 metrics in three resources, the last resource holding five of
// them. Zero points give an empty batch.
metrics::MetricsData NumberPoints(int points, int attributes) {
  metrics::MetricsData md;
  // Points at the gauge being filled, which md owns. Point 0 always starts a metric, so it is set
  // before its first use.
  metrics::Gauge* gauge = nullptr;
  for (int i = 0; i < points; ++i) {
    if (i % kPointsPerMetric == 0) {
      auto m = NewMetric("postgresql.metric." + std::to_string(i / kPointsPerMetric));
      auto g = std::make_unique<metrics::Gauge>();
      // The address is taken before the move, which empties g but leaves the gauge itself where it
      // is.
      gauge = g.get();
      m->Data = metrics::Metric_Gauge{std::move(g)};
      LibraryOfPoint(md, i).Metrics.push_back(std::move(m));
    }
    auto p = std::make_unique<metrics::NumberDataPoint>();
    SetPointHead(*p, i, attributes);
    // Even points are integers and odd ones floats: point 2 holds 2000 and point 3 holds 0.75.
    if (i % 2 == 0) {
      p->Value = metrics::NumberDataPoint_AsInt{i * 1000};
    } else {
      p->Value = metrics::NumberDataPoint_AsDouble{i * 0.25};
    }
    gauge->DataPoints.push_back(std::move(p));
  }
  return md;
}

// The kind follows the metric's number: points 0 to 99 are explicit, 100 to 199 exponential, 200
// to 299 explicit again. Resources change every ten metrics, as in NumberPoints.
metrics::MetricsData HistogramPoints(int points, int attributes) {
  metrics::MetricsData md;
  // Each pointer is set when a metric of its kind starts and used only until that metric is full.
  // Metric 0 sets the first and metric 1 the second, so neither is used while null.
  metrics::Histogram* histogram = nullptr;
  metrics::ExponentialHistogram* exponential = nullptr;
  for (int i = 0; i < points; ++i) {
    const int metric = i / kPointsPerMetric;
    if (i % kPointsPerMetric == 0) {
      auto m = std::make_unique<metrics::Metric>();
      m->Name = "postgresql.latency." + std::to_string(metric);
      m->Description = "The time a query took.";
      m->Unit = "s";
      if (metric % 2 == 0) {
        auto h = std::make_unique<metrics::Histogram>();
        h->AggregationTemporality = metrics::AggregationTemporality_AGGREGATION_TEMPORALITY_DELTA;
        histogram = h.get();
        m->Data = metrics::Metric_Histogram{std::move(h)};
      } else {
        auto h = std::make_unique<metrics::ExponentialHistogram>();
        h->AggregationTemporality =
            metrics::AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE;
        exponential = h.get();
        m->Data = metrics::Metric_ExponentialHistogram{std::move(h)};
      }
      LibraryOfPoint(md, i).Metrics.push_back(std::move(m));
    }
    // This parity test has to agree with the one that created the metric, or points would go to an
    // earlier metric or through a null pointer.
    if (metric % 2 == 0) {
      histogram->DataPoints.push_back(ExplicitPoint(i, attributes));
    } else {
      exponential->DataPoints.push_back(ExponentialPoint(i, attributes));
    }
  }
  return md;
}

common::AnyValue NestedArrays(int levels) {
  common::AnyValue v;
  // The value is built from the bottom up, so the odd level is settled first as an empty array
  // record. For 5, that record and two wrapping arrays make 1 + 2 + 2 levels; for 4, two arrays
  // wrap the string.
  if (levels % 2 == 1) {
    v.Value = common::AnyValue_ArrayValue{std::make_unique<common::ArrayValue>()};
    --levels;
  } else {
    v.Value = common::AnyValue_StringValue{"leaf"};
  }
  for (; levels >= 2; levels -= 2) {
    auto array = std::make_unique<common::ArrayValue>();
    array->Values.push_back(std::move(v));
    // The old value has been moved into the array, so the new one is built apart and then takes
    // its place as the value to wrap next.
    common::AnyValue outer;
    outer.Value = common::AnyValue_ArrayValue{std::move(array)};
    v = std::move(outer);
  }
  return v;
}

metrics::MetricsData MetricsNestedTo(int depth) {
  metrics::MetricsData md;
  auto& rm = *md.ResourceMetrics.emplace_back(std::make_unique<metrics::ResourceMetrics>());
  common::KeyValue& kv = rm.Resource.Attributes.emplace_back();
  kv.Key = "k";
  // Four levels are used up by the path to the value: resource metrics, resource, entry and the
  // value itself. A depth of 9 thus asks for 5 levels, and one of 4 or less gives a plain string,
  // still at depth 4.
  kv.Value = NestedArrays(depth - 4);
  return md;
}

std::vector<uint8_t> EncodedEntryWithoutValue(int arrays) {
  // Writes one length-delimited field: key, length, content. The key is a single byte, which is
  // enough for field numbers up to 15.
  const auto field = [](uint8_t key, const std::vector<uint8_t>& value) {
    uint8_t len[10];
    // The varint is written to end at the back of the buffer and the returned pointer marks its
    // first byte. Ten bytes hold any 64-bit length.
    uint8_t* start = protort::wire::PutVarint(len + 10, value.size());
    std::vector<uint8_t> out;
    out.reserve(1 + static_cast<size_t>(len + 10 - start) + value.size());
    out.push_back(key);
    for (const uint8_t* p = start; p != len + 10; ++p) out.push_back(*p);
    for (uint8_t b : value) out.push_back(b);
    return out;
  };
  // kvlist_value { values { key: "k" } }
  std::vector<uint8_t> v = field(0x32, field(0x0a, {0x0a, 0x01, 'k'}));
  // Each round wraps the bytes twice, once as an element and once as the array, because a length
  // must be known before its content is placed behind it. With no arrays the result is 32 05 0a 03
  // 0a 01 6b in hexadecimal, and one array puts 2a 09 0a 07 in front.
  for (int i = 0; i < arrays; ++i) v = field(0x2a, field(0x0a, v));  // array_value { values {} }
  return v;
}

}  // namespace ambrel::protogen::testing
