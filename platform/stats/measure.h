// Integer measures: named quantities that code records values of.
//
// A measure is registered once by name and lives for the rest of the process;
// registering a name again gives the measure registered first.
//
//   const stats::Int64Measure points =
//       stats::Int64("receiver/accepted_metric_points", "Number of metric points ...", "1");
//   stats::Record(ctx, {points.M(32)});
#ifndef AMBREL_PLATFORM_STATS_MEASURE_H_
#define AMBREL_PLATFORM_STATS_MEASURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::stats {

struct Measurement;

// A handle onto a registered measure. The default handle names no measure;
// recording a value of it does nothing. Handles compare by identity.
class Int64Measure {
 public:
  Int64Measure() = default;

  bool Valid() const noexcept { return desc_ != nullptr; }
  // The registered texts; empty for the default handle.
  const std::string& Name() const noexcept;
  const std::string& Description() const noexcept;
  const std::string& Unit() const noexcept;

  // A measurement of `v`.
  Measurement M(int64_t v) const noexcept;

  friend bool operator==(Int64Measure, Int64Measure) = default;

  struct Desc {
    std::string name, description, unit;
  };

 private:
  friend Int64Measure Int64(std::string_view, std::string_view, std::string_view);
  friend std::vector<Int64Measure> RegisteredMeasures();
  explicit Int64Measure(const Desc* desc) : desc_(desc) {}

  const Desc* desc_ = nullptr;
};

// One value of one measure.
struct Measurement {
  Int64Measure measure;
  int64_t value = 0;
};

inline Measurement Int64Measure::M(int64_t v) const noexcept { return Measurement{*this, v}; }

// The measure named `name`, registering it with `description` and `unit` when
// the name is new. Safe to call from any thread.
Int64Measure Int64(std::string_view name, std::string_view description, std::string_view unit);

// Every measure registered so far, in the order of registration.
std::vector<Int64Measure> RegisteredMeasures();

}  // namespace ambrel::stats

#endif  // AMBREL_PLATFORM_STATS_MEASURE_H_
