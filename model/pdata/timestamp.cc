#include "model/pdata/timestamp.h"

#include "platform/text/numbers.h"

namespace ambrel::pdata {

namespace {

// Appends v with at least `width` digits (v >= 0).
void AppendPadded(std::string& out, int64_t v, int width) {
  const std::string digits = text::FormatInt(v);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

std::string Timestamp::String() const {
  using namespace std::chrono;
  // Split in whole seconds first: the day of the earliest points in time
  // begins before the earliest nanosecond count, so calendar arithmetic on
  // nanoseconds would overflow.
  const int64_t ns = static_cast<int64_t>(nanos_);
  const int64_t secs = FloorDiv(ns, 1'000'000'000);
  int64_t frac = ns % 1'000'000'000;
  if (frac < 0) frac += 1'000'000'000;
  const int64_t day_count = FloorDiv(secs, 86'400);
  const int64_t sod = secs - day_count * 86'400;
  const year_month_day ymd{sys_days(days(day_count))};

  std::string out;
  out.reserve(40);
  AppendPadded(out, static_cast<int>(ymd.year()), 4);
  out += '-';
  AppendPadded(out, static_cast<unsigned>(ymd.month()), 2);
  out += '-';
  AppendPadded(out, static_cast<unsigned>(ymd.day()), 2);
  out += ' ';
  AppendPadded(out, sod / 3600, 2);
  out += ':';
  AppendPadded(out, sod / 60 % 60, 2);
  out += ':';
  AppendPadded(out, sod % 60, 2);
  if (frac != 0) {
    int width = 9;
    while (frac % 10 == 0) {
      frac /= 10;
      --width;
    }
    out += '.';
    AppendPadded(out, frac, width);
  }
  out += " +0000 UTC";
  return out;
}

}  // namespace ambrel::pdata
