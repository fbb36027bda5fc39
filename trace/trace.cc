#include "trace/trace.h"

#include <iterator>
#include <memory>
#include <utility>

namespace ambrel::trace {

SpanStartOption WithLinks(std::vector<Link> links) {
  // Shared, so copies of the option do not copy the links.
  auto held = std::make_shared<const std::vector<Link>>(std::move(links));
  return {
      [held](SpanConfig& cfg) { cfg.links_.insert(cfg.links_.end(), held->begin(), held->end()); }};
}

}  // namespace ambrel::trace
