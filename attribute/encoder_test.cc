#include "attribute/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

namespace ambrel::attribute {
namespace {

// One test, because it depends on being the first to draw identities in this
// process.
TEST(EncoderID, CountsUpFromTwoAndNeverRepeats) {
  EXPECT_EQ(DefaultEncoderID().value, 1u);
  EXPECT_EQ(NewEncoderID().value, 2u);
  EXPECT_EQ(NewEncoderID().value, 3u);

  constexpr int kThreads = 8;
  constexpr int kPerThread = 1000;
  std::vector<std::vector<uint64_t>> drawn(kThreads);
  {
    std::vector<std::jthread> threads;
    for (auto& ids : drawn) {
      threads.emplace_back([&ids] {
        for (int i = 0; i < kPerThread; ++i) ids.push_back(NewEncoderID().value);
      });
    }
  }
  std::vector<uint64_t> all;
  for (const auto& ids : drawn) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  // Every identity from 4 on was drawn exactly once.
  std::vector<uint64_t> expected(kThreads * kPerThread);
  std::iota(expected.begin(), expected.end(), uint64_t{4});
  EXPECT_EQ(all, expected);
}

}  // namespace
}  // namespace ambrel::attribute
