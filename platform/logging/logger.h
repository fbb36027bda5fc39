// A small structured logger: a message with typed fields, at a level.
//
//   logger.Info("invalid value", logging::String("expectedType", "int"),
//               logging::String("key", key), logging::String("value", value));
//   logger.Error("Failed to initialize connection to postgres", logging::Error(err));
//
// A `Logger` is a cheap value sharing one `Core`, which decides what is written
// and where. The default `Logger` (and `NewNop()`) discards everything without
// formatting anything. Fields are written in the order given, after the fields
// bound with `With`. Never log a secret (a password, a connection string).
#ifndef AMBREL_PLATFORM_LOGGING_LOGGER_H_
#define AMBREL_PLATFORM_LOGGING_LOGGER_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::logging {

enum class Level : int8_t { kDebug = -1, kInfo = 0, kWarn = 1, kError = 2 };

// "debug", "info", "warn", "error".
std::string_view LevelName(Level level);

// One typed field of an entry.
struct Field {
  enum class Kind : uint8_t { kString, kInt64, kFloat64, kBool, kDuration, kError };

  std::string key;
  Kind kind = Kind::kString;
  std::string text;     // kString; the message of kError
  int64_t integer = 0;  // kInt64, kBool (0 or 1), kDuration (nanoseconds)
  double number = 0;    // kFloat64
  ambrel::Error error;  // kError

  friend bool operator==(const Field&, const Field&) = default;
};

Field String(std::string key, std::string_view value);
Field Int64(std::string key, int64_t value);
Field Float64(std::string key, double value);
Field Bool(std::string key, bool value);
Field Duration(std::string key, std::chrono::nanoseconds value);
// The field "error" with the error's text.
Field Error(const ambrel::Error& err);
Field NamedError(std::string key, const ambrel::Error& err);

struct Entry {
  Level level = Level::kInfo;
  std::chrono::system_clock::time_point time;
  std::string message;
  std::vector<Field> fields;  // bound fields first, then the call's
};

// Where entries go. Implementations must be safe to call from several threads.
class Core {
 public:
  virtual ~Core() = default;
  virtual bool Enabled(Level level) const = 0;
  virtual void Write(Entry entry) = 0;
};

class Logger {
 public:
  Logger() = default;  // discards everything
  explicit Logger(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  // A logger that adds `fields` to every entry, before the entry's own.
  Logger With(std::vector<Field> fields) const;

  bool Enabled(Level level) const { return core_ && core_->Enabled(level); }

  template <class... Fs>
  void Debug(std::string_view message, Fs&&... fields) const {
    Log(Level::kDebug, message, std::forward<Fs>(fields)...);
  }
  template <class... Fs>
  void Info(std::string_view message, Fs&&... fields) const {
    Log(Level::kInfo, message, std::forward<Fs>(fields)...);
  }
  template <class... Fs>
  void Warn(std::string_view message, Fs&&... fields) const {
    Log(Level::kWarn, message, std::forward<Fs>(fields)...);
  }
  template <class... Fs>
  void Error(std::string_view message, Fs&&... fields) const {
    Log(Level::kError, message, std::forward<Fs>(fields)...);
  }

  template <class... Fs>
  void Log(Level level, std::string_view message, Fs&&... fields) const {
    if (!Enabled(level)) return;
    std::vector<Field> all;
    all.reserve(bound_.size() + sizeof...(Fs));
    all.insert(all.end(), bound_.begin(), bound_.end());
    (all.push_back(std::forward<Fs>(fields)), ...);
    Write(level, message, std::move(all));
  }

 private:
  void Write(Level level, std::string_view message, std::vector<Field> fields) const;

  std::shared_ptr<Core> core_;
  std::vector<Field> bound_;
};

// A logger that discards everything.
inline Logger NewNop() { return Logger(); }

// A logger writing one JSON object per entry to stderr, for entries at `min` or above:
// {"level":"info","ts":"2026-01-02T03:04:05.123456789Z","msg":"...","key":value,...}
Logger NewConsole(Level min = Level::kInfo);

}  // namespace ambrel::logging

#endif  // AMBREL_PLATFORM_LOGGING_LOGGER_H_
