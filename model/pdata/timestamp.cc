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

}  // namespace

std::string Timestamp::String() const {
  using namespace std::chrono;
  const sys_time<nanoseconds> t = AsTime();
  const sys_days day = floor<days>(t);
  const year_month_day ymd(day);
  const hh_mm_ss<nanoseconds> tod(t - day);

  std::string out;
  out.reserve(40);
  AppendPadded(out, static_cast<int>(ymd.year()), 4);
  out += '-';
  AppendPadded(out, static_cast<unsigned>(ymd.month()), 2);
  out += '-';
  AppendPadded(out, static_cast<unsigned>(ymd.day()), 2);
  out += ' ';
  AppendPadded(out, tod.hours().count(), 2);
  out += ':';
  AppendPadded(out, tod.minutes().count(), 2);
  out += ':';
  AppendPadded(out, tod.seconds().count(), 2);
  int64_t frac = tod.subseconds().count();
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
