// The telemetry detail level of components.
#ifndef AMBREL_CONFIG_CONFIGTELEMETRY_LEVEL_H_
#define AMBREL_CONFIG_CONFIGTELEMETRY_LEVEL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::configtelemetry {

enum class Level : int32_t {};

inline constexpr Level LevelNone{-1};
inline constexpr Level LevelBasic{0};
inline constexpr Level LevelNormal{1};
inline constexpr Level LevelDetailed{2};

// "none", "basic", "normal", "detailed"; "unknown" for any other value.
std::string_view String(Level level);

// Parses a level name, ignoring case. Fails with "unknown metrics level %q"
// (quoting the lower-cased text) and gives `LevelNone` then.
Result<Level> parseLevel(std::string_view text);

// Stores the parsed level only when parsing succeeds.
Error Set(Level& level, std::string_view text);

// Stores the parsed level in every case (`LevelNone` when parsing fails) and
// returns the parse error. A null target fails with
// "cannot unmarshal to a nil *Level".
Error UnmarshalText(Level* level, std::string_view text);

}  // namespace ambrel::configtelemetry

#endif  // AMBREL_CONFIG_CONFIGTELEMETRY_LEVEL_H_
