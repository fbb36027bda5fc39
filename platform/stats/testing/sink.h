// A sink for tests that keeps every recorded measurement in memory.
//
//   auto sink = std::make_shared<stats::testing::TestSink>();
//   stats::testing::ScopedSink installed(sink);
//   ... code under test records ...
//   EXPECT_EQ(sink->Rows()[0].measure, "receiver/accepted_metric_points");
#ifndef AMBREL_PLATFORM_STATS_TESTING_SINK_H_
#define AMBREL_PLATFORM_STATS_TESTING_SINK_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/stats/record.h"

namespace ambrel::stats::testing {

// One recorded value: the measure's name, the value and the tags it was
// recorded under, with the number of the `Record` call it came in (from 0).
struct Row {
  std::string measure;
  int64_t value = 0;
  TagMap tags;
  size_t call = 0;
};

class TestSink final : public Sink {
 public:
  void Record(const TagMap& tags, std::span<const Measurement> measurements) override;

  std::vector<Row> Rows() const;
  // The rows of measure `name`, in order.
  std::vector<Row> RowsOf(std::string_view name) const;

 private:
  mutable std::mutex mu_;
  std::vector<Row> rows_;
  size_t calls_ = 0;
};

// Installs a sink for its lifetime and puts the one before back afterwards.
class ScopedSink {
 public:
  explicit ScopedSink(std::shared_ptr<Sink> sink) : previous_(SetSink(std::move(sink))) {}
  ~ScopedSink() { SetSink(std::move(previous_)); }
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  std::shared_ptr<Sink> previous_;
};

}  // namespace ambrel::stats::testing

#endif  // AMBREL_PLATFORM_STATS_TESTING_SINK_H_
