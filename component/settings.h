// What a component is created with: its telemetry handles and the build of
// the process.
#ifndef AMBREL_COMPONENT_SETTINGS_H_
#define AMBREL_COMPONENT_SETTINGS_H_

#include <memory>
#include <string>

#include "config/configtelemetry/level.h"
#include "metric/meter.h"
#include "platform/logging/logger.h"
#include "trace/trace.h"

namespace ambrel::component {

// The command, description and version of the running build.
struct BuildInfo {
  std::string Command{};
  std::string Description{};
  std::string Version{};
};

// "ambreld", "Ambrel Collector", "latest".
BuildInfo NewDefaultBuildInfo();

// The telemetry handles given to a component.
struct TelemetrySettings {
  logging::Logger Logger{};
  std::shared_ptr<trace::TracerProvider> TracerProvider{};
  std::shared_ptr<metric::MeterProvider> MeterProvider{};
  // The component's own detail level; the observability reports follow the
  // process-wide level instead.
  configtelemetry::Level MetricsLevel{};
};

// What a receiver creator is given; passed by value.
struct ReceiverCreateSettings {
  component::TelemetrySettings TelemetrySettings{};
  component::BuildInfo BuildInfo{};
};

}  // namespace ambrel::component

#endif  // AMBREL_COMPONENT_SETTINGS_H_
