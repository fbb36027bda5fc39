/*
 * Builds typed fields and hands finished entries to a logger's core. Each field function stores
 * its value in the member that suits its kind, and readers must go by the kind to find it. Log
 * merges bound and call fields before Write adds the time.
 */
#include "platform/logging/logger.h"

namespace ambrel::logging {

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kDebug:
      return "debug";
    case Level::kInfo:
      return "info";
    case Level::kWarn:
      return "warn";
    case Level::kError:
      return "error";
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  return "unknown";
}

namespace {
// Members the kind does not use keep their defaults, so fields built alike compare equal.
Field Make(std::string key, Field::Kind kind) {
  Field f;
  f.key = std::move(key);
  f.kind = kind;
  return f;
}
}  // namespace

Field String(std::string key, std::string_view value) {
  Field f = Make(std::move(key), Field::Kind::kString);
  f.text = value;
  return f;
}

Field Int64(std::string key, int64_t value) {
  Field f = Make(std::move(key), Field::Kind::kInt64);
  f.integer = value;
  return f;
}

Field Float64(std::string key, double value) {
  Field f = Make(std::move(key), Field::Kind::kFloat64);
  f.number = value;
  return f;
}

Field Bool(std::string key, bool value) {
  Field f = Make(std::move(key), Field::Kind::kBool);
  f.integer = value ? 1 : 0;
  return f;
}

Field Duration(std::string key, std::chrono::nanoseconds value) {
  Field f = Make(std::move(key), Field::Kind::kDuration);
  f.integer = value.count();
  return f;
}

Field NamedError(std::string key, const ambrel::Error& err) {
  Field f = Make(std::move(key), Field::Kind::kError);
  // The text serves encoders, while the error itself stays available for comparison.
  f.text = err.message();
  f.error = err;
  return f;
}

Field Error(const ambrel::Error& err) { return NamedError("error", err); }

Logger Logger::With(std::vector<Field> fields) const {
  // The copy shares the core, and this logger's own bound fields stay unchanged.
  Logger out = *this;
  out.bound_.insert(out.bound_.end(), std::make_move_iterator(fields.begin()),
                    std::make_move_iterator(fields.end()));
  return out;
}

void Logger::Write(Level level, std::string_view message, std::vector<Field> fields) const {
  Entry entry;
  entry.level = level;
  entry.time = std::chrono::system_clock::now();
  entry.message = message;
  entry.fields = std::move(fields);
  // core_ is not tested here: Log calls Write only after Enabled has found a core.
  core_->Write(std::move(entry));
}

}  // namespace ambrel::logging
