// The registry of schema files, record types and enumerations, by full name.
//
// Schema packages register into a Registry through their idempotent register
// functions, at start-up and on one thread; afterwards the registry is only
// read and may be read from any thread. A name is registered once: a second
// registration of a name is a programming error and aborts.
#ifndef AMBREL_PLATFORM_PROTORT_REGISTRY_H_
#define AMBREL_PLATFORM_PROTORT_REGISTRY_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/errors/error.h"
#include "platform/protort/schema.h"

namespace ambrel::protort {

class Registry {
 public:
  enum class Kind { kEnum, kRecord, kFile };
  struct Entry {
    Kind kind;
    std::string_view name;  // full name, or the file path
  };

  void RegisterEnum(const EnumInfo& e);
  void RegisterRecord(const RecordInfo& r);
  // Registers the file and builds its compressed descriptor.
  void RegisterFile(const FileInfo& f);

  const EnumInfo* FindEnum(std::string_view full_name) const;
  const RecordInfo* FindRecord(std::string_view full_name) const;
  const FileInfo* FindFile(std::string_view path) const;

  // The value of `value_name` in the enumeration registered as `enum_name`;
  // nothing when either is unknown.
  std::optional<int32_t> EnumValueByName(std::string_view enum_name,
                                         std::string_view value_name) const;

  // Everything registered, in registration order.
  std::span<const Entry> entries() const { return entries_; }

 private:
  template <class T>
  void Add(std::map<std::string_view, const T*, std::less<>>& table, Kind kind,
           std::string_view name, const T& value);

  std::map<std::string_view, const EnumInfo*, std::less<>> enums_;
  std::map<std::string_view, const RecordInfo*, std::less<>> records_;
  std::map<std::string_view, const FileInfo*, std::less<>> files_;
  std::vector<Entry> entries_;
};

// The binary reader's three error values of one schema package. Every
// package has its own (CodecErrorsOf), so values of different packages are
// distinct objects with equal texts.
struct CodecErrors {
  Error invalid_length;           // "proto: negative length found during unmarshaling"
  Error int_overflow;             // "proto: integer overflow"
  Error unexpected_end_of_group;  // "proto: unexpected end of group"
};
CodecErrors MakeCodecErrors();

// The error values of the package whose schema file is F, made on first use.
template <const FileInfo& F>
const CodecErrors& CodecErrorsOf() {
  static const CodecErrors errs = MakeCodecErrors();
  return errs;
}

// Registers a schema file's contents unless the registry has the file already:
// its enumerations (top-level ones, then those nested in records), its record
// types (schema order, each nested record after its parent), then the file.
// The caller registers the files that it imports first.
void RegisterFileContents(Registry& registry, const FileInfo& file);

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_REGISTRY_H_
