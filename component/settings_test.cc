/*
 * Pins the three default build texts; the no-op settings test expects the same ones, so change
 * them together.
 */
#include "component/settings.h"

#include <gtest/gtest.h>

namespace ambrel::component {
namespace {

TEST(BuildInfoTest, Default) {
  BuildInfo info = NewDefaultBuildInfo();
  EXPECT_EQ(info.Command, "ambreld");
  EXPECT_EQ(info.Description, "Ambrel Collector");
  EXPECT_EQ(info.Version, "latest");
}

}  // namespace
}  // namespace ambrel::component
