// Timestamp: a point in time as unsigned 64-bit nanoseconds since the Unix
// epoch (1970-01-01 00:00:00 UTC), the type of every time in the data model;
// the same bits as the wire fields StartTimeUnixNano and TimeUnixNano.
#ifndef AMBREL_MODEL_PDATA_TIMESTAMP_H_
#define AMBREL_MODEL_PDATA_TIMESTAMP_H_

#include <chrono>
#include <compare>
#include <concepts>
#include <cstdint>
#include <string>

namespace ambrel::pdata {

class Timestamp {
 public:
  constexpr Timestamp() = default;
  constexpr explicit Timestamp(uint64_t nanos) : nanos_(nanos) {}
  constexpr explicit operator uint64_t() const { return nanos_; }

  // The point in time: the bits read as signed nanoseconds since the epoch
  // (a value from 2^63 up lies before the epoch), in UTC.
  constexpr std::chrono::sys_time<std::chrono::nanoseconds> AsTime() const {
    return std::chrono::sys_time<std::chrono::nanoseconds>(
        std::chrono::nanoseconds(static_cast<int64_t>(nanos_)));
  }

  // "2006-01-02 15:04:05.999999999 +0000 UTC": the fraction has up to nine
  // digits, trailing zeros dropped, and stands only when it is not zero.
  std::string String() const;

  friend constexpr auto operator<=>(Timestamp, Timestamp) = default;

 private:
  uint64_t nanos_ = 0;
};

// The Timestamp of `t`: its signed nanoseconds since the epoch, taken bit for
// bit as unsigned. Only nanosecond time points are taken (the system clock's
// own), so no conversion can overflow.
template <class Duration>
requires std::same_as<Duration, std::chrono::nanoseconds>
constexpr Timestamp NewTimestampFromTime(std::chrono::sys_time<Duration> t) {
  return Timestamp(static_cast<uint64_t>(t.time_since_epoch().count()));
}

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_TIMESTAMP_H_
