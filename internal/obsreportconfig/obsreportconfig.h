// The process-wide detail level of the observability reports.
#ifndef AMBREL_INTERNAL_OBSREPORTCONFIG_OBSREPORTCONFIG_H_
#define AMBREL_INTERNAL_OBSREPORTCONFIG_OBSREPORTCONFIG_H_

#include "config/configtelemetry/level.h"

namespace ambrel::obsreportconfig {

// The level; `LevelBasic` unless a test changed it. The reports record their
// measures unless it is `LevelNone`.
configtelemetry::Level Level();

// Changes the level, for tests of the reports at other levels.
void SetLevelForTesting(configtelemetry::Level level);

}  // namespace ambrel::obsreportconfig

#endif  // AMBREL_INTERNAL_OBSREPORTCONFIG_OBSREPORTCONFIG_H_
