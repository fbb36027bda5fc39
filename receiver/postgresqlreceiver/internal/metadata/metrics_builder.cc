/*
 * Buffers data points per metric and hands them over in batches. A typed Record method resolves
 * its metric's index at compile time and passes the value to that metric's buffer, which appends a
 * point under the descriptor's attribute keys. Emit then moves each buffer that has points into
 * the caller's slice and prepares it for the next round. The descriptor table ties this together:
 * its order sets both the buffer indexes and the order of emission.
 */
#include "receiver/postgresqlreceiver/internal/metadata/metrics_builder.h"

#include <chrono>
#include <utility>

#include "platform/errors/check.h"

namespace ambrel::metadata {

namespace {

// The descriptors and the settings name the same metrics in the same order.
constexpr bool DescriptorsMatchSettings() {
  // Comes first so that the loop can index both tables with the same counter.
  if (kMetricDescriptors.size() != kMetricsSettingsFields.size()) return false;
  for (std::size_t i = 0; i < kMetricDescriptors.size(); ++i) {
    // Comparing the member pointer as well as the name catches a row that names one metric but is
    // switched on and off by the setting of another.
    if (kMetricDescriptors[i].name != kMetricsSettingsFields[i].name ||
        kMetricDescriptors[i].settings != kMetricsSettingsFields[i].member) {
      return false;
    }
  }
  return true;
}
// Turns a mismatch into a build failure, so an edit to one table cannot go without the other.
static_assert(DescriptorsMatchSettings());

template <std::size_t... I>
std::array<MetricBuffer, sizeof...(I)> MakeBuffers(const MetricsSettings& settings,
                                                   std::index_sequence<I...>) {
  return {MetricBuffer(kMetricDescriptors[I], settings.*kMetricDescriptors[I].settings)...};
}

pdata::Timestamp Now() {
  // The system clock's tick differs between platforms, so the time is cast to nanoseconds
  // explicitly.
  return pdata::NewTimestampFromTime(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

}  // namespace

// Only the descriptor's address is kept, so it must outlive the buffer; the rows of
// kMetricDescriptors do, being static.
MetricBuffer::MetricBuffer(const MetricDescriptor& descriptor, MetricSettings settings)
    : descriptor_(&descriptor), settings_(settings) {
  // data_ stays empty from here on, so code that dereferences it must check Enabled first.
  if (!settings_.Enabled) return;
  data_ = pdata::NewMetric();
  init();
}

// Runs at construction and again after each emission, because the move takes the name, type and
// points away with the metric.
void MetricBuffer::init() {
  const pdata::Metric& m = *data_;
  m.SetName(descriptor_->name);
  m.SetDescription(descriptor_->description);
  m.SetUnit(descriptor_->unit);
  m.SetDataType(pdata::MetricDataTypeSum);
  const pdata::Sum sum = m.Sum();
  sum.SetIsMonotonic(descriptor_->monotonic);
  sum.SetAggregationTemporality(pdata::MetricAggregationTemporalityCumulative);
  // Zero on the first call; later the largest batch so far, which spares a steady workload from
  // growing the list again.
  sum.DataPoints().EnsureCapacity(capacity_);
}

void MetricBuffer::recordDataPoint(pdata::Timestamp start, pdata::Timestamp ts, int64_t value,
                                   std::span<const std::string_view> attribute_values) {
  // Returns before the check below, so a wrong number of values goes unnoticed while the metric is
  // disabled.
  if (!settings_.Enabled) return;
  const std::span<const std::string_view> keys = descriptor_->keys();
  // The builder's Record proves this at compile time; the check here covers direct callers, for
  // whom the loop below would read past the end of a span that is too short.
  AMBREL_CHECK(attribute_values.size() == keys.size(),
               "metadata: one attribute value per key of the metric");
  const pdata::NumberDataPoint dp = data_->Sum().DataPoints().AppendEmpty();
  dp.SetStartTimestamp(start);
  dp.SetTimestamp(ts);
  dp.SetIntVal(value);
  const pdata::AttributeMap attributes = dp.Attributes();
  attributes.EnsureCapacity(static_cast<int64_t>(keys.size()));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    attributes.InsertString(keys[i], attribute_values[i]);
  }
}

// Grows but never shrinks: after batches of 16, 8 and 32 points it holds 16, 16 and 32. It reads
// data_ without a check, so the caller must know that the metric is enabled.
void MetricBuffer::updateCapacity() {
  const int64_t points = data_->Sum().DataPoints().Len();
  if (points > capacity_) capacity_ = points;
}

void MetricBuffer::emit(pdata::MetricSlice metrics) {
  // A metric without points adds no entry and needs no reset, since it is still as init left it.
  if (!settings_.Enabled || data_->Sum().DataPoints().Len() == 0) return;
  // Has to come before the move, while the points can still be counted.
  updateCapacity();
  data_->MoveTo(metrics.AppendEmpty());
  init();
}

MetricsBuilder::MetricsBuilder(pdata::Timestamp start_time, const MetricsSettings& settings)
    : start_time_(start_time),
      buffers_(MakeBuffers(settings, std::make_index_sequence<kMetricDescriptors.size()>())) {}

MetricsBuilder NewMetricsBuilder(const MetricsSettings& settings,
                                 const std::vector<metricBuilderOption>& options) {
  MetricsBuilder mb(Now(), settings);
  // Options run on a finished builder, so they see its start time and buffers, and a later one can
  // override an earlier one.
  for (const metricBuilderOption& option : options) option(mb);
  return mb;
}

void MetricsBuilder::Emit(pdata::MetricSlice metrics) {
  // Disabled and empty buffers are skipped, so a metric's place in the output need not equal its
  // index here.
  for (MetricBuffer& buffer : buffers_) buffer.emit(metrics);
}

void MetricsBuilder::RecordPostgresqlBackendsDataPoint(pdata::Timestamp ts, int64_t value,
                                                       std::string_view database) {
  // MetricIndex is evaluated by the compiler, so a misspelt name does not build instead of failing
  // at run time.
  Record<MetricIndex("postgresql.backends")>(ts, value, database);
}

void MetricsBuilder::RecordPostgresqlBlocksReadDataPoint(pdata::Timestamp ts, int64_t value,
                                                         std::string_view database,
                                                         std::string_view table,
                                                         std::string_view source) {
  // The values must follow the descriptor's key order: database, table, source. All are string
  // views, so swapped arguments would compile and end up under the wrong keys.
  Record<MetricIndex("postgresql.blocks_read")>(ts, value, database, table, source);
}

void MetricsBuilder::RecordPostgresqlCommitsDataPoint(pdata::Timestamp ts, int64_t value,
                                                      std::string_view database) {
  Record<MetricIndex("postgresql.commits")>(ts, value, database);
}

void MetricsBuilder::RecordPostgresqlDbSizeDataPoint(pdata::Timestamp ts, int64_t value,
                                                     std::string_view database) {
  Record<MetricIndex("postgresql.db_size")>(ts, value, database);
}

void MetricsBuilder::RecordPostgresqlOperationsDataPoint(pdata::Timestamp ts, int64_t value,
                                                         std::string_view database,
                                                         std::string_view table,
                                                         std::string_view operation) {
  Record<MetricIndex("postgresql.operations")>(ts, value, database, table, operation);
}

void MetricsBuilder::RecordPostgresqlRollbacksDataPoint(pdata::Timestamp ts, int64_t value,
                                                        std::string_view database) {
  Record<MetricIndex("postgresql.rollbacks")>(ts, value, database);
}

void MetricsBuilder::RecordPostgresqlRowsDataPoint(pdata::Timestamp ts, int64_t value,
                                                   std::string_view database,
                                                   std::string_view table, std::string_view state) {
  Record<MetricIndex("postgresql.rows")>(ts, value, database, table, state);
}

}  // namespace ambrel::metadata
