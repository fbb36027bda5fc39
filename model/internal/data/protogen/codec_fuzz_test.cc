// Hostile input: encodings of whole trees, truncated and corrupted at
// random, read by every reader. Nothing may crash or read outside its input
// (the asan preset checks that), and whatever reads without error must
// encode to bytes that read back as the same record.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/internal/data/protogen/testing/trees.h"

namespace ambrel::protogen {
namespace {

namespace common = proto::common::v1;
namespace metrics = proto::metrics::v1;

std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937_64& rng) {
  const auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 6) {
      case 0:  // truncate
        b.resize(pick(b.size() + 1));
        break;
      case 1:  // flip a bit
        if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 2:  // a byte that reads as a long varint, a huge length or a group key
        if (!b.empty()) {
          static constexpr uint8_t kBytes[] = {0xff, 0x80, 0x7f, 0x00, 0x03, 0x04, 0x0b, 0x0c};
          b[pick(b.size())] = kBytes[rng() % sizeof(kBytes)];
        }
        break;
      case 3:  // insert random bytes
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)),
                   static_cast<uint8_t>(rng()));
        }
        break;
      case 4: {  // repeat a slice
        if (b.empty()) break;
        const size_t from = pick(b.size());
        const size_t len = 1 + pick(std::min<size_t>(64, b.size() - from));
        const std::vector<uint8_t> part(b.begin() + static_cast<std::ptrdiff_t>(from),
                                        b.begin() + static_cast<std::ptrdiff_t>(from + len));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), part.begin(),
                 part.end());
        break;
      }
      default:  // drop a slice
        if (!b.empty()) {
          const size_t from = pick(b.size());
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(from),
                  b.begin() + static_cast<std::ptrdiff_t>(from + 1 + pick(b.size() - from)));
        }
    }
  }
  return b;
}

template <class R>
std::vector<uint8_t> SampleBytes(const R& r) {
  return r.Marshal().value;
}

template <class R>
void ReadAndCheck(const std::vector<uint8_t>& input, int& accepted) {
  R r;
  if (r.Unmarshal(input)) return;
  ++accepted;
  auto [bytes, err] = r.Marshal();
  ASSERT_FALSE(err);
  ASSERT_EQ(bytes.size(), r.Size());
  R back;
  ASSERT_FALSE(back.Unmarshal(bytes));
  // Equal up to what a round trip may change (null entries, -0); the
  // re-encoding must then be stable.
  ASSERT_EQ(back.Marshal().value, bytes);
}

TEST(CodecFuzzTest, CorruptedEncodingsNeverCrash) {
  const std::vector<std::vector<uint8_t>> seeds = {SampleBytes(testing::SampleMetrics()),
                                                   SampleBytes(testing::SampleTraces()),
                                                   SampleBytes(testing::SampleLogs())};
  std::mt19937_64 rng(20240601);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    for (const auto& seed : seeds) {
      const std::vector<uint8_t> input = Mutate(seed, rng);
      ReadAndCheck<metrics::MetricsData>(input, accepted);
      ReadAndCheck<proto::trace::v1::TracesData>(input, accepted);
      ReadAndCheck<proto::logs::v1::LogsData>(input, accepted);
      ReadAndCheck<metrics::Metric>(input, accepted);
      ReadAndCheck<common::AnyValue>(input, accepted);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(accepted, 0) << "some mutations still read";
}

TEST(CodecFuzzTest, RandomBytesNeverCrash) {
  std::mt19937_64 rng(7);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> input(rng() % 40);
    for (auto& b : input) b = static_cast<uint8_t>(rng());
    ReadAndCheck<metrics::MetricsData>(input, accepted);
    ReadAndCheck<metrics::ExponentialHistogramDataPoint>(input, accepted);
    ReadAndCheck<metrics::HistogramDataPoint>(input, accepted);
    ReadAndCheck<proto::trace::v1::Span>(input, accepted);
    ReadAndCheck<proto::logs::v1::LogRecord>(input, accepted);
    ReadAndCheck<common::KeyValue>(input, accepted);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace ambrel::protogen
