#include "platform/stats/measure.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace ambrel::stats {
namespace {

// The measures of the process. Records are never removed, and a deque keeps
// their addresses stable, so handles stay valid for the process's lifetime.
struct Registry {
  std::mutex mu;
  std::deque<Int64Measure::Desc> measures;
  std::unordered_map<std::string_view, const Int64Measure::Desc*> by_name;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // never destroyed: handles outlive static teardown
  return *registry;
}

const std::string& Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace

const std::string& Int64Measure::Name() const noexcept { return desc_ ? desc_->name : Empty(); }
const std::string& Int64Measure::Description() const noexcept {
  return desc_ ? desc_->description : Empty();
}
const std::string& Int64Measure::Unit() const noexcept { return desc_ ? desc_->unit : Empty(); }

Int64Measure Int64(std::string_view name, std::string_view description, std::string_view unit) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mu);
  if (auto it = r.by_name.find(name); it != r.by_name.end()) return Int64Measure(it->second);
  const Int64Measure::Desc& d = r.measures.emplace_back(
      Int64Measure::Desc{std::string(name), std::string(description), std::string(unit)});
  r.by_name.emplace(d.name, &d);
  return Int64Measure(&d);
}

std::vector<Int64Measure> RegisteredMeasures() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mu);
  std::vector<Int64Measure> out;
  out.reserve(r.measures.size());
  for (const Int64Measure::Desc& d : r.measures) out.push_back(Int64Measure(&d));
  return out;
}

}  // namespace ambrel::stats
