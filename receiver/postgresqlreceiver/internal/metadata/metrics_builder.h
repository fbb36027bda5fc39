// The seven metrics of the PostgreSQL receiver and the builder that buffers
// their data points between two emissions.
//
//   metadata::MetricsBuilder mb = metadata::NewMetricsBuilder(cfg.Metrics);
//   mb.RecordPostgresqlCommitsDataPoint(now, 42, "vorn");
//   mb.Emit(library.Metrics());   // appends the metrics that have points
//
// Every metric is a cumulative Sum of integer points. Each point carries the
// builder's start time (fixed when the builder is made), the caller's time
// stamp and value, and the metric's attributes as strings, in the order of its
// descriptor. A builder is used by one thread at a time.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_INTERNAL_METADATA_METRICS_BUILDER_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_INTERNAL_METADATA_METRICS_BUILDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/pdata/metric.h"
#include "model/pdata/timestamp.h"
#include "receiver/postgresqlreceiver/internal/metadata/settings.h"

namespace ambrel::metadata {

// The attribute keys of the metrics.
struct AttributeKeys {
  std::string_view Database;
  std::string_view Operation;
  std::string_view Source;
  std::string_view State;
  std::string_view Table;
};
inline constexpr AttributeKeys A{
    .Database = "database",
    .Operation = "operation",
    .Source = "source",
    .State = "state",
    .Table = "table",
};

// What defines one metric: its name (also its settings key), description,
// unit, whether its sum is monotonic, and its attribute keys in insertion
// order.
struct MetricDescriptor {
  std::string_view name;
  std::string_view description;
  std::string_view unit;
  bool monotonic;
  std::array<std::string_view, 3> attribute_keys;
  std::size_t attribute_count;
  MetricSettings MetricsSettings::*settings;

  constexpr std::span<const std::string_view> keys() const {
    return std::span<const std::string_view>(attribute_keys).first(attribute_count);
  }
};

// The metrics in emission order; the index of a metric in this table is its
// index in the builder.
inline constexpr std::array<MetricDescriptor, 7> kMetricDescriptors = {{
    {.name = "postgresql.backends",
     .description = "The number of backends.",
     .unit = "1",
     .monotonic = false,
     .attribute_keys = {A.Database},
     .attribute_count = 1,
     .settings = &MetricsSettings::PostgresqlBackends},
    {.name = "postgresql.blocks_read",
     .description = "The number of blocks read.",
     .unit = "1",
     .monotonic = true,
     .attribute_keys = {A.Database, A.Table, A.Source},
     .attribute_count = 3,
     .settings = &MetricsSettings::PostgresqlBlocksRead},
    {.name = "postgresql.commits",
     .description = "The number of commits.",
     .unit = "1",
     .monotonic = true,
     .attribute_keys = {A.Database},
     .attribute_count = 1,
     .settings = &MetricsSettings::PostgresqlCommits},
    {.name = "postgresql.db_size",
     .description = "The database disk usage.",
     .unit = "By",
     .monotonic = false,
     .attribute_keys = {A.Database},
     .attribute_count = 1,
     .settings = &MetricsSettings::PostgresqlDbSize},
    {.name = "postgresql.operations",
     .description = "The number of db row operations.",
     .unit = "1",
     .monotonic = true,
     .attribute_keys = {A.Database, A.Table, A.Operation},
     .attribute_count = 3,
     .settings = &MetricsSettings::PostgresqlOperations},
    {.name = "postgresql.rollbacks",
     .description = "The number of rollbacks.",
     .unit = "1",
     .monotonic = true,
     .attribute_keys = {A.Database},
     .attribute_count = 1,
     .settings = &MetricsSettings::PostgresqlRollbacks},
    {.name = "postgresql.rows",
     .description = "The number of rows in the database.",
     .unit = "1",
     .monotonic = false,
     .attribute_keys = {A.Database, A.Table, A.State},
     .attribute_count = 3,
     .settings = &MetricsSettings::PostgresqlRows},
}};

// The index of the metric `name` in `kMetricDescriptors`.
consteval std::size_t MetricIndex(std::string_view name) {
  for (std::size_t i = 0; i < kMetricDescriptors.size(); ++i) {
    if (kMetricDescriptors[i].name == name) return i;
  }
  throw "no such metric";
}

// The buffer of one metric. A disabled buffer holds no metric, allocates
// nothing and ignores its records.
class MetricBuffer {
 public:
  MetricBuffer(const MetricDescriptor& descriptor, MetricSettings settings);

  // Appends a point with `attribute_values` under the descriptor's keys, in
  // order; there must be exactly one value per key.
  void recordDataPoint(pdata::Timestamp start, pdata::Timestamp ts, int64_t value,
                       std::span<const std::string_view> attribute_values);

  // Moves the metric into a new last entry of `metrics` when it has points,
  // and starts over with an empty metric that has room for as many points as
  // the largest emission so far.
  void emit(pdata::MetricSlice metrics);

  // The largest number of points emitted at once so far.
  int64_t capacity() const { return capacity_; }

 private:
  void init();
  void updateCapacity();

  const MetricDescriptor* descriptor_;
  MetricSettings settings_;
  std::optional<pdata::Metric> data_;
  int64_t capacity_ = 0;
};

class MetricsBuilder;

// Changes a builder under construction.
using metricBuilderOption = std::function<void(MetricsBuilder&)>;

class MetricsBuilder {
 public:
  // Appends every metric that has points, in the order of
  // `kMetricDescriptors`, after what `metrics` holds, and leaves every buffer
  // empty.
  void Emit(pdata::MetricSlice metrics);

  void RecordPostgresqlBackendsDataPoint(pdata::Timestamp ts, int64_t value,
                                         std::string_view database);
  void RecordPostgresqlBlocksReadDataPoint(pdata::Timestamp ts, int64_t value,
                                           std::string_view database, std::string_view table,
                                           std::string_view source);
  void RecordPostgresqlCommitsDataPoint(pdata::Timestamp ts, int64_t value,
                                        std::string_view database);
  void RecordPostgresqlDbSizeDataPoint(pdata::Timestamp ts, int64_t value,
                                       std::string_view database);
  void RecordPostgresqlOperationsDataPoint(pdata::Timestamp ts, int64_t value,
                                           std::string_view database, std::string_view table,
                                           std::string_view operation);
  void RecordPostgresqlRollbacksDataPoint(pdata::Timestamp ts, int64_t value,
                                          std::string_view database);
  void RecordPostgresqlRowsDataPoint(pdata::Timestamp ts, int64_t value, std::string_view database,
                                     std::string_view table, std::string_view state);

  // The start time of every point: the moment the builder was made.
  pdata::Timestamp startTime() const { return start_time_; }

  // The buffer of metric `index` in `kMetricDescriptors`.
  const MetricBuffer& buffer(std::size_t index) const { return buffers_.at(index); }

 private:
  friend MetricsBuilder NewMetricsBuilder(const MetricsSettings&,
                                          const std::vector<metricBuilderOption>&);
  MetricsBuilder(pdata::Timestamp start_time, const MetricsSettings& settings);

  template <std::size_t Index, class... Values>
  void Record(pdata::Timestamp ts, int64_t value, Values... values) {
    static_assert(sizeof...(Values) == kMetricDescriptors[Index].attribute_count,
                  "one attribute value per key of the metric");
    const std::array<std::string_view, sizeof...(Values)> attributes{values...};
    buffers_[Index].recordDataPoint(start_time_, ts, value, attributes);
  }

  pdata::Timestamp start_time_;
  std::array<MetricBuffer, kMetricDescriptors.size()> buffers_;
};

// A builder for `settings` whose start time is now, with `options` applied in
// order.
MetricsBuilder NewMetricsBuilder(const MetricsSettings& settings,
                                 const std::vector<metricBuilderOption>& options = {});

}  // namespace ambrel::metadata

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_INTERNAL_METADATA_METRICS_BUILDER_H_
