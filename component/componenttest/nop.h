// Creation settings for tests whose telemetry handles do nothing.
#ifndef AMBREL_COMPONENT_COMPONENTTEST_NOP_H_
#define AMBREL_COMPONENT_COMPONENTTEST_NOP_H_

#include "component/settings.h"

namespace ambrel::componenttest {

// A discarding logger, the no-op tracer and meter providers, and the level
// `LevelNone`.
component::TelemetrySettings NewNopTelemetrySettings();

// `NewNopTelemetrySettings()` with the default build information.
component::ReceiverCreateSettings NewNopReceiverCreateSettings();

}  // namespace ambrel::componenttest

#endif  // AMBREL_COMPONENT_COMPONENTTEST_NOP_H_
