/*
 * Builds the all-enabled settings from the field table, because a default-constructed switch is
 * off.
 */
#include "receiver/postgresqlreceiver/internal/metadata/settings.h"

namespace ambrel::metadata {

MetricsSettings DefaultMetricsSettings() {
  MetricsSettings settings;
  for (const MetricsSettingsField& field : kMetricsSettingsFields) {
    (settings.*field.member).Enabled = true;
  }
  return settings;
}

}  // namespace ambrel::metadata
