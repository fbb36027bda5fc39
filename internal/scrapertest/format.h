// The "%v" text of attribute sets in the comparison messages.
#ifndef AMBREL_INTERNAL_SCRAPERTEST_FORMAT_H_
#define AMBREL_INTERNAL_SCRAPERTEST_FORMAT_H_

#include <string>

#include "model/pdata/raw.h"

namespace ambrel::scrapertest {

// Appends one plain value: a text as its characters, an integer in decimal, a
// float in the shortest general form that reads back as the same number
// ("1.5", "1e+06", "NaN", "+Inf"), a flag as true or false, null as "<nil>",
// a table as "map[k:v k2:v2]" with keys ascending, and a list or a byte
// sequence as "[a b]" (bytes in decimal).
void AppendValue(std::string& out, const pdata::RawValue& v);

// The text of an attribute set: "map[", its entries in ascending key order,
// each "key:value", separated by single blanks, then "]".
std::string FormatAttributes(const pdata::RawMap& attrs);

}  // namespace ambrel::scrapertest

#endif  // AMBREL_INTERNAL_SCRAPERTEST_FORMAT_H_
