/*
 * Fills the registry's three name tables and its ordered entry list, and answers look-ups from
 * them. RegisterFileContents handles a whole schema file: it walks the record tree twice, first
 * for nested enumerations and then for records, and adds the file itself last. Additions go
 * through Add, which keeps the tables and the entry list in step. The tables hold pointers and
 * name views, so the registered constants must outlive the registry.
 */
#include "platform/protort/registry.h"

#include "platform/errors/check.h"

namespace ambrel::protort {

namespace {

void RegisterNestedEnums(Registry& registry, std::span<const RecordInfo* const> records) {
  for (const RecordInfo* r : records) {
    for (const EnumInfo* e : r->nested_enums) registry.RegisterEnum(*e);
    RegisterNestedEnums(registry, r->nested);
  }
}

void RegisterRecords(Registry& registry, std::span<const RecordInfo* const> records) {
  for (const RecordInfo* r : records) {
    registry.RegisterRecord(*r);
    RegisterRecords(registry, r->nested);
  }
}

template <class T>
const T* Lookup(const std::map<std::string_view, const T*, std::less<>>& table,
                std::string_view name) {
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

template <class T>
void Registry::Add(std::map<std::string_view, const T*, std::less<>>& table, Kind kind,
                   std::string_view name, const T& value) {
  const bool inserted = table.emplace(name, &value).second;
  // On a duplicate, emplace leaves the existing entry as it is, and the check aborts before
  // entries_ gains a second line for the name. Each kind has its own table, so a record and an
  // enumeration may share a name.
  AMBREL_CHECK(inserted, "schema name registered twice");
  entries_.push_back(Entry{kind, name});
}

void Registry::RegisterEnum(const EnumInfo& e) { Add(enums_, Kind::kEnum, e.full_name, e); }

void Registry::RegisterRecord(const RecordInfo& r) { Add(records_, Kind::kRecord, r.full_name, r); }

void Registry::RegisterFile(const FileInfo& f) {
  AMBREL_CHECK(f.compressed_descriptor != nullptr, "schema file without a descriptor");
  Add(files_, Kind::kFile, f.path, f);
  (void)f.compressed_descriptor();
}

const EnumInfo* Registry::FindEnum(std::string_view full_name) const {
  return Lookup(enums_, full_name);
}

const RecordInfo* Registry::FindRecord(std::string_view full_name) const {
  return Lookup(records_, full_name);
}

const FileInfo* Registry::FindFile(std::string_view path) const { return Lookup(files_, path); }

std::optional<int32_t> Registry::EnumValueByName(std::string_view enum_name,
                                                 std::string_view value_name) const {
  const EnumInfo* e = FindEnum(enum_name);
  if (e == nullptr) return std::nullopt;
  return e->ValueOf(value_name);
}

CodecErrors MakeCodecErrors() {
  return {errors::New("proto: negative length found during unmarshaling"),
          errors::New("proto: integer overflow"), errors::New("proto: unexpected end of group")};
}

void RegisterFileContents(Registry& registry, const FileInfo& file) {
  // The file is added last below, so finding it here means that its enumerations and records went
  // in before it. Without this return, a second call would abort on the first repeated name.
  if (registry.FindFile(file.path) != nullptr) return;
  for (const EnumInfo* e : file.enums) registry.RegisterEnum(*e);
  RegisterNestedEnums(registry, file.records);
  RegisterRecords(registry, file.records);
  registry.RegisterFile(file);
}

}  // namespace ambrel::protort
