/*
 * Keeps the level in one atomic that threads may read and write at once; relaxed order means it
 * synchronizes no other data.
 */
#include "internal/obsreportconfig/obsreportconfig.h"

#include <atomic>

namespace ambrel::obsreportconfig {
namespace {

std::atomic<configtelemetry::Level> globalLevel{configtelemetry::LevelBasic};

}  // namespace

configtelemetry::Level Level() { return globalLevel.load(std::memory_order_relaxed); }

void SetLevelForTesting(configtelemetry::Level level) {
  globalLevel.store(level, std::memory_order_relaxed);
}

}  // namespace ambrel::obsreportconfig
