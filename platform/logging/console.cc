/*
 * Turns a log entry into one line of JSON and writes it to stderr. FormatJSONLine builds the line
 * by hand from level, time and message, then adds the fields in order, using the JSON helpers for
 * escaping and numbers. ConsoleCore drops nothing itself in Write: the level is tested earlier,
 * through Enabled.
 */
#include "platform/logging/console.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/json/writer.h"
#include "platform/text/numbers.h"

namespace ambrel::logging {
namespace {

// Expects 0 to 99 and pads with a zero, so 7 becomes "07".
void AppendTwoDigits(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// RFC 3339 in UTC with the fraction's trailing zeros dropped.
void AppendTime(std::string& out, std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(t.time_since_epoch());
  // floor rounds towards the past, so the time of day is not negative even before 1970: -1 ns
  // falls on 1969-12-31 at 23:59:59.999999999.
  auto days = floor<std::chrono::days>(ns);
  year_month_day ymd{sys_days{days}};
  hh_mm_ss<nanoseconds> hms{ns - days};
  text::AppendInt(out, static_cast<int>(ymd.year()));
  out.push_back('-');
  AppendTwoDigits(out, static_cast<int>(static_cast<unsigned>(ymd.month())));
  out.push_back('-');
  AppendTwoDigits(out, static_cast<int>(static_cast<unsigned>(ymd.day())));
  out.push_back('T');
  AppendTwoDigits(out, static_cast<int>(hms.hours().count()));
  out.push_back(':');
  AppendTwoDigits(out, static_cast<int>(hms.minutes().count()));
  out.push_back(':');
  AppendTwoDigits(out, static_cast<int>(hms.seconds().count()));
  if (int64_t frac = hms.subseconds().count(); frac != 0) {
    // Nine digits and the terminating NUL. Leading zeros matter: 5000000 ns is "005000000", cut to
    // "005". The trimming loop ends because frac is not zero here.
    char digits[10];
    std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(frac));
    std::string_view f(digits, 9);
    while (f.back() == '0') f.remove_suffix(1);
    out.push_back('.');
    out.append(f);
  }
  out.push_back('Z');
}

void AppendFieldValue(std::string& out, const Field& f) {
  switch (f.kind) {
    case Field::Kind::kString:
    case Field::Kind::kError:
      json::AppendString(out, f.text);
      return;
    case Field::Kind::kInt64:
      text::AppendInt(out, f.integer);
      return;
    case Field::Kind::kBool:
      out += f.integer ? "true" : "false";
      return;
    case Field::Kind::kFloat64: {
      std::string number;
      if (json::AppendNumber(number, f.number)) {
        out += number;
      } else {
        // JSON has no such numbers, so they become strings. Only NaN differs from itself, which is
        // what the first comparison tests.
        json::AppendString(out, f.number != f.number ? "NaN" : f.number > 0 ? "+Inf" : "-Inf");
      }
      return;
    }
    case Field::Kind::kDuration:
      // The integer holds nanoseconds, so 10 ms is 10000000 / 1e9 = 0.01. The quotient is finite,
      // so the result needs no check.
      json::AppendNumber(out, static_cast<double>(f.integer) / 1e9);
      return;
  }
}

class ConsoleCore final : public Core {
 public:
  explicit ConsoleCore(Level min) : min_(min) {}
  bool Enabled(Level level) const override { return level >= min_; }
  void Write(Entry entry) override {
    // Formatting happens before the lock, so threads wait only for the output itself. The lock
    // covers write and flush, which keeps lines from this core from mixing.
    std::string line = FormatJSONLine(entry);
    std::lock_guard lock(mu_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

 private:
  Level min_;
  std::mutex mu_;
};

}  // namespace

std::string FormatJSONLine(const Entry& entry) {
  std::string out;
  // A rough guess to save reallocations; the string grows if it is too small.
  out.reserve(64 + entry.message.size() + 32 * entry.fields.size());
  out += "{\"level\":";
  json::AppendString(out, LevelName(entry.level));
  out += ",\"ts\":\"";
  AppendTime(out, entry.time);
  out += "\",\"msg\":";
  json::AppendString(out, entry.message);
  for (const Field& f : entry.fields) {
    out.push_back(',');
    json::AppendString(out, f.key);
    out.push_back(':');
    AppendFieldValue(out, f);
  }
  out += "}\n";
  return out;
}

Logger NewConsole(Level min) { return Logger(std::make_shared<ConsoleCore>(min)); }

}  // namespace ambrel::logging
