/*
 * Assembles creation settings from no-op telemetry parts and the default build record, making new
 * settings on each call.
 */
#include "component/componenttest/nop.h"

#include "trace/noop.h"

namespace ambrel::componenttest {

component::TelemetrySettings NewNopTelemetrySettings() {
  // Designated initializers must follow the order in which the struct declares its fields, so
  // reordering them there breaks this code.
  return component::TelemetrySettings{
      .Logger = logging::NewNop(),
      .TracerProvider = trace::NewNoopTracerProvider(),
      .MeterProvider = metric::NewNoopMeterProvider(),
      .MetricsLevel = configtelemetry::LevelNone,
  };
}

component::ReceiverCreateSettings NewNopReceiverCreateSettings() {
  return component::ReceiverCreateSettings{
      .TelemetrySettings = NewNopTelemetrySettings(),
      .BuildInfo = component::NewDefaultBuildInfo(),
  };
}

}  // namespace ambrel::componenttest
