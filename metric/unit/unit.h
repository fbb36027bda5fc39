// The unit of a metric instrument, as text ("1", "By", "ms").
#ifndef AMBREL_METRIC_UNIT_UNIT_H_
#define AMBREL_METRIC_UNIT_UNIT_H_

#include <string>

namespace ambrel::unit {

using Unit = std::string;

}  // namespace ambrel::unit

#endif  // AMBREL_METRIC_UNIT_UNIT_H_
