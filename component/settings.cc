/*
 * Fills a build record with fixed default texts, new on each call.
 */
#include "component/settings.h"

namespace ambrel::component {

BuildInfo NewDefaultBuildInfo() {
  return BuildInfo{.Command = "ambreld", .Description = "Ambrel Collector", .Version = "latest"};
}

}  // namespace ambrel::component
