// A logger for tests that records its entries in memory.
//
//   auto [logger, logs] = logging::NewObserver(logging::Level::kInfo);
//   ... code under test logs through `logger` ...
//   EXPECT_EQ(logs->FilterMessage("invalid value").size(), 1u);
#ifndef AMBREL_PLATFORM_LOGGING_OBSERVER_H_
#define AMBREL_PLATFORM_LOGGING_OBSERVER_H_

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/logging/logger.h"

namespace ambrel::logging {

// The entries an observer logger recorded, in order. Safe to read while other
// threads log.
class ObservedLogs {
 public:
  std::vector<Entry> All() const;
  std::vector<Entry> TakeAll();
  size_t Len() const;
  std::vector<Entry> FilterMessage(std::string_view message) const;

 private:
  friend class ObserverCore;
  void Add(Entry entry);

  mutable std::mutex mu_;
  std::vector<Entry> entries_;
};

// A logger recording every entry at `min` or above, and the record it fills.
std::pair<Logger, std::shared_ptr<ObservedLogs>> NewObserver(Level min = Level::kDebug);

}  // namespace ambrel::logging

#endif  // AMBREL_PLATFORM_LOGGING_OBSERVER_H_
