/*
 * Converts levels to names and names to levels by scanning one table, so both directions agree;
 * the two setters share the parser and differ in what a failed parse leaves behind.
 */
#include "config/configtelemetry/level.h"

#include "platform/text/quote.h"
#include "platform/text/trim.h"

namespace ambrel::configtelemetry {

namespace {
struct NamedLevel {
  std::string_view name;
  Level level;
};
// Names must be lower case, because parsing lower-cases its input before comparing: "Detailed"
// becomes "detailed" and gives `LevelDetailed`, while empty text matches no entry and fails.
constexpr NamedLevel kLevels[] = {
    {"none", LevelNone},
    {"basic", LevelBasic},
    {"normal", LevelNormal},
    {"detailed", LevelDetailed},
};
}  // namespace

std::string_view String(Level level) {
  for (const NamedLevel& l : kLevels) {
    if (l.level == level) return l.name;
  }
  return "unknown";
}

Result<Level> parseLevel(std::string_view text) {
  const std::string lower = text::ToLowerASCII(text);
  for (const NamedLevel& l : kLevels) {
    if (l.name == lower) return l.level;
  }
  return {LevelNone, errors::New("unknown metrics level " + text::Quote(lower))};
}

Error Set(Level& level, std::string_view text) {
  auto [parsed, err] = parseLevel(text);
  if (err) return err;
  level = parsed;
  return Error();
}

Error UnmarshalText(Level* level, std::string_view text) {
  if (level == nullptr) return errors::New("cannot unmarshal to a nil *Level");
  auto [parsed, err] = parseLevel(text);
  *level = parsed;
  return err;
}

}  // namespace ambrel::configtelemetry
