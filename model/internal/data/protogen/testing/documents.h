// Test and fuzzing support: JSON documents of the three signals.
//
// The full documents set every field of every record that a document can
// reach, each one-of member somewhere, enumerations by name and by number,
// fields under their JSON names and some under their schema names, and
// identifiers in the hexadecimal form of the data model's JSON reader.
//
// The nested documents hold one attribute value nested to a given depth, for
// the readers' bound on record nesting: the document's record is at depth 0,
// and every record held in a record lies one level below it.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TESTING_DOCUMENTS_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TESTING_DOCUMENTS_H_

#include <string>
#include <string_view>

namespace ambrel::protogen::testing {

std::string_view FullMetricsDocument();
std::string_view FullTracesDocument();
std::string_view FullLogsDocument();

// How a value reaches the depth asked for: through arrays (two levels each:
// the array record and the element), through key/value lists (three: the
// list, the entry and the entry's value), or through lists that end in an
// entry without a value, whose embedded value the document never names.
enum class Nesting { kArrays, kLists, kKeyWithoutValue };

const char* NestingName(Nesting n);

// The JSON of an attribute value whose deepest record lies `levels` below it.
std::string NestedValue(int levels, Nesting n);

// Documents of one attribute value (`value`, a JSON value), and the depth at
// which that value lies in them: a resource attribute (4), a span event
// attribute (6), a log record's body (4).
inline constexpr int kMetricsValueDepth = 4;
inline constexpr int kTracesValueDepth = 6;
inline constexpr int kLogsValueDepth = 4;
std::string MetricsWithValue(std::string_view value);
std::string TracesWithValue(std::string_view value);
std::string LogsWithValue(std::string_view value);

}  // namespace ambrel::protogen::testing

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TESTING_DOCUMENTS_H_
