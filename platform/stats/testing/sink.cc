/*
 * Stores measurements as rows under one mutex and hands out copies, so a caller's result stays
 * unchanged while other threads record.
 */
#include "platform/stats/testing/sink.h"

namespace ambrel::stats::testing {

void TestSink::Record(const TagMap& tags, std::span<const Measurement> measurements) {
  std::lock_guard lock(mu_);
  for (const Measurement& m : measurements) {
    rows_.push_back(Row{m.measure.Name(), m.value, tags, calls_});
  }
  // A call without measurements counts too, so call numbers in the rows can have gaps.
  ++calls_;
}

std::vector<Row> TestSink::Rows() const {
  std::lock_guard lock(mu_);
  return rows_;
}

std::vector<Row> TestSink::RowsOf(std::string_view name) const {
  std::lock_guard lock(mu_);
  std::vector<Row> out;
  for (const Row& r : rows_) {
    if (r.measure == name) out.push_back(r);
  }
  return out;
}

}  // namespace ambrel::stats::testing
