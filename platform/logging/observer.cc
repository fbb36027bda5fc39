/*
 * Keeps log entries in memory so that they can be inspected. NewObserver ties a logger to a shared
 * list: the core appends to it, and the caller reads it under the same mutex.
 */
#include "platform/logging/observer.h"

namespace ambrel::logging {

class ObserverCore final : public Core {
 public:
  ObserverCore(Level min, std::shared_ptr<ObservedLogs> logs) : min_(min), logs_(std::move(logs)) {}
  bool Enabled(Level level) const override { return level >= min_; }
  void Write(Entry entry) override { logs_->Add(std::move(entry)); }

 private:
  Level min_;
  std::shared_ptr<ObservedLogs> logs_;
};

void ObservedLogs::Add(Entry entry) {
  std::lock_guard lock(mu_);
  entries_.push_back(std::move(entry));
}

std::vector<Entry> ObservedLogs::All() const {
  std::lock_guard lock(mu_);
  // The copy is made before the lock is released.
  return entries_;
}

std::vector<Entry> ObservedLogs::TakeAll() {
  std::lock_guard lock(mu_);
  // Reading and emptying happen under one lock, so no entry added meanwhile is lost.
  return std::exchange(entries_, {});
}

size_t ObservedLogs::Len() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

std::vector<Entry> ObservedLogs::FilterMessage(std::string_view message) const {
  std::lock_guard lock(mu_);
  std::vector<Entry> out;
  for (const Entry& e : entries_) {
    // The whole message must match, not a part of it.
    if (e.message == message) out.push_back(e);
  }
  return out;
}

std::pair<Logger, std::shared_ptr<ObservedLogs>> NewObserver(Level min) {
  auto logs = std::make_shared<ObservedLogs>();
  // Core and caller share ownership, so the entries outlive the logger.
  return {Logger(std::make_shared<ObserverCore>(min, logs)), logs};
}

}  // namespace ambrel::logging
