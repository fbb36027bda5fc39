// Per-metric switches of the PostgreSQL receiver's seven metrics.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_INTERNAL_METADATA_SETTINGS_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_INTERNAL_METADATA_SETTINGS_H_

#include <array>
#include <string_view>

namespace ambrel::metadata {

// The setting of one metric, under the configuration key "enabled". A
// disabled metric is never recorded or emitted.
struct MetricSettings {
  bool Enabled{};
};

// The settings of all seven metrics, each under the metric's name as its
// configuration key (see `kMetricsSettingsFields`).
struct MetricsSettings {
  MetricSettings PostgresqlBackends{};
  MetricSettings PostgresqlBlocksRead{};
  MetricSettings PostgresqlCommits{};
  MetricSettings PostgresqlDbSize{};
  MetricSettings PostgresqlOperations{};
  MetricSettings PostgresqlRollbacks{};
  MetricSettings PostgresqlRows{};
};

// One field of `MetricsSettings`: the metric's name, which is also its
// configuration key, and the member that holds its setting.
struct MetricsSettingsField {
  std::string_view name;
  MetricSettings MetricsSettings::*member;
};

// The fields of `MetricsSettings` in declaration order, which is also the
// order in which the metrics are emitted.
inline constexpr std::array<MetricsSettingsField, 7> kMetricsSettingsFields = {{
    {"postgresql.backends", &MetricsSettings::PostgresqlBackends},
    {"postgresql.blocks_read", &MetricsSettings::PostgresqlBlocksRead},
    {"postgresql.commits", &MetricsSettings::PostgresqlCommits},
    {"postgresql.db_size", &MetricsSettings::PostgresqlDbSize},
    {"postgresql.operations", &MetricsSettings::PostgresqlOperations},
    {"postgresql.rollbacks", &MetricsSettings::PostgresqlRollbacks},
    {"postgresql.rows", &MetricsSettings::PostgresqlRows},
}};

// Every metric enabled: the default of the receiver's `metrics` settings.
MetricsSettings DefaultMetricsSettings();

}  // namespace ambrel::metadata

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_INTERNAL_METADATA_SETTINGS_H_
