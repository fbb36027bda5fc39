// The schema of generator options that every schema file imports: the field,
// record and file options through which a descriptor says how its records are
// held in memory (non-nullable fields, identifier types) and what code they
// have (own writer, reader and size operation; no store of undefined fields,
// no cached size, no guard against unkeyed literals).
#ifndef AMBREL_PLATFORM_PROTORT_OPTIONS_H_
#define AMBREL_PLATFORM_PROTORT_OPTIONS_H_

#include <cstdint>
#include <string_view>

#include "platform/protort/registry.h"
#include "platform/protort/schema.h"

namespace ambrel::protort::options {

inline constexpr std::string_view kPath = "ambrel/protort/options.proto";

// Extension numbers of google.protobuf.FieldOptions.
inline constexpr int32_t kNonNullable = 52001;     // bool: held by value, always present
inline constexpr int32_t kIdentifierType = 52002;  // string: the identifier value type

// Extension numbers of google.protobuf.FileOptions.
inline constexpr int32_t kOwnWriter = 52101;        // bool
inline constexpr int32_t kOwnReader = 52102;        // bool
inline constexpr int32_t kOwnSize = 52103;          // bool
inline constexpr int32_t kNoUnknownFields = 52104;  // bool
inline constexpr int32_t kNoSizeCache = 52105;      // bool
inline constexpr int32_t kNoUnkeyedGuard = 52106;   // bool
inline constexpr int32_t kCppNamespace = 52107;     // string: the language package option

const FileInfo& File();

// Registers the options schema (idempotent).
void RegisterSchema(Registry& registry);

}  // namespace ambrel::protort::options

#endif  // AMBREL_PLATFORM_PROTORT_OPTIONS_H_
