// The small value types of data points: the kind of a number value
// (MetricValueType) and the data-point flag set (MetricDataPointFlags).
#ifndef AMBREL_MODEL_PDATA_DATA_POINT_VALUES_H_
#define AMBREL_MODEL_PDATA_DATA_POINT_VALUES_H_

#include <cstdint>
#include <iosfwd>
#include <string>

namespace ambrel::pdata {

// The kind of the value of a number point or an exemplar.
enum MetricValueType : int32_t {
  MetricValueTypeNone = 0,
  MetricValueTypeInt = 1,
  MetricValueTypeDouble = 2,
};

// "None", "Int", "Double"; "" for any other value.
std::string String(MetricValueType t);
std::ostream& operator<<(std::ostream& os, MetricValueType t);

// One data-point flag.
enum MetricDataPointFlag : uint32_t {
  MetricDataPointFlagNoRecordedValue = 1,
};

// The flag set of a data point; any 32 bits are stored unchanged.
class MetricDataPointFlags {
 public:
  constexpr MetricDataPointFlags() = default;
  constexpr explicit MetricDataPointFlags(uint32_t bits) : bits_(bits) {}
  constexpr explicit operator uint32_t() const { return bits_; }

  // True when the set and the flag share a bit (never for flag 0).
  constexpr bool HasFlag(MetricDataPointFlag flag) const { return (bits_ & flag) != 0; }

  // The whole set looked up in the schema's names: "FLAG_NONE" for 0,
  // "FLAG_NO_RECORDED_VALUE" for 1, otherwise the bits read as a signed
  // 32-bit number in decimal (4294967295 gives "-1").
  std::string String() const;

  friend constexpr bool operator==(MetricDataPointFlags, MetricDataPointFlags) = default;

 private:
  uint32_t bits_ = 0;
};

inline constexpr MetricDataPointFlags MetricDataPointFlagsNone{};

std::ostream& operator<<(std::ostream& os, MetricDataPointFlags f);

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_DATA_POINT_VALUES_H_
