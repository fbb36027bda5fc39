/*
 * Checks the file reader against a real temporary file and against paths that fail at the open
 * step and at the read step.
 */
#include "platform/fs/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace ambrel::fs {
namespace {

TEST(ReadFileTest, WholeContents) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "fs_test_whole_" + std::to_string(::getpid());
  std::string want(40000, 'x');  // more than one read
  // A zero byte inside shows that the data is carried by length, not as a C string.
  want[3] = '\0';
  want.back() = '\n';
  std::ofstream(path, std::ios::binary) << want;
  auto [got, err] = ReadFile(path);
  ::unlink(path.c_str());
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(got, want);
}

TEST(ReadFileTest, FailuresNameTheStepAndThePath) {
  auto [missing, err] = ReadFile("/nonexistent/expected.json");
  EXPECT_EQ(err.message(), "open /nonexistent/expected.json: No such file or directory");
  EXPECT_EQ(missing, "");
  // A directory opens read-only without error, so the failure comes from read.
  auto [dir, derr] = ReadFile("/");
  EXPECT_EQ(derr.message(), "read /: Is a directory");
}

}  // namespace
}  // namespace ambrel::fs
