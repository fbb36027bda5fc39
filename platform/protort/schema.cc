/*
 * Implements the look-ups on the constant schema tables and works out where a record or
 * enumeration sits in its file. Names and numbers are found by linear scans in table order. Nested
 * positions come from one depth-first search, FindPath, which the two IndexPath functions run with
 * different match tests. DescriptorOf then pairs the path with the file's compressed descriptor.
 */
#include "platform/protort/schema.h"

#include "platform/text/numbers.h"

namespace ambrel::protort {

namespace {

std::optional<std::string_view> NameIn(std::span<const EnumValueInfo> values, int32_t number) {
  for (const EnumValueInfo& v : values) {
    // The first match wins, so when two names share a number, the one listed first is returned.
    if (v.number == number) return v.name;
  }
  return std::nullopt;
}

std::optional<int32_t> ValueIn(std::span<const EnumValueInfo> values, std::string_view name) {
  for (const EnumValueInfo& v : values) {
    if (v.name == name) return v.number;
  }
  return std::nullopt;
}

// Searches `records` (and their nested records) for `target`; on success
// `path` holds the positions that lead to it.
template <class Match>
bool FindPath(std::span<const RecordInfo* const> records, const Match& match,
              std::vector<int>& path) {
  for (size_t i = 0; i < records.size(); ++i) {
    // Pushed before the test, because match may append a position of its own after this one.
    path.push_back(static_cast<int>(i));
    if (match(*records[i], path)) return true;
    if (FindPath(records[i]->nested, match, path)) return true;
    // Neither this record nor its nested ones matched, so its position is dropped; a failed search
    // leaves path as it came in.
    path.pop_back();
  }
  return false;
}

}  // namespace

std::optional<std::string_view> EnumInfo::NameOf(int32_t number) const {
  return NameIn(values, number);
}

std::optional<int32_t> EnumInfo::ValueOf(std::string_view name) const {
  return ValueIn(values, name);
}

std::string EnumString(const EnumInfo& e, int32_t number) {
  if (auto name = e.NameOf(number)) return std::string(*name);
  return text::FormatInt(number);
}

std::optional<std::string_view> EnumNameMap::Find(int32_t number) const {
  return NameIn(values_, number);
}

std::optional<int32_t> EnumValueMap::Find(std::string_view name) const {
  return ValueIn(values_, name);
}

std::string_view RecordInfo::name() const {
  size_t dot = full_name.rfind('.');
  // The text after the last dot: "a.b.Buckets" gives "Buckets", and a name without a dot is
  // returned whole.
  return dot == std::string_view::npos ? full_name : full_name.substr(dot + 1);
}

const FieldInfo* RecordInfo::FindField(std::string_view name_or_json_name) const {
  for (const FieldInfo& f : fields) {
    if (f.name == name_or_json_name || f.json_name == name_or_json_name) return &f;
  }
  return nullptr;
}

const FieldInfo* RecordInfo::FieldByNumber(int32_t number) const {
  for (const FieldInfo& f : fields) {
    if (f.number == number) return &f;
  }
  return nullptr;
}

std::vector<int> IndexPath(const RecordInfo& r) {
  std::vector<int> path;
  if (r.file == nullptr) return path;
  auto is_target = [&r](const RecordInfo& candidate, const std::vector<int>&) {
    // Compares addresses, not contents, so r must be the very object that the file lists; a copy
    // would give an empty path.
    return &candidate == &r;
  };
  if (!FindPath(r.file().records, is_target, path)) path.clear();
  return path;
}

std::vector<int> IndexPath(const EnumInfo& e) {
  std::vector<int> path;
  if (e.file == nullptr) return path;
  const FileInfo& file = e.file();
  for (size_t i = 0; i < file.enums.size(); ++i) {
    if (file.enums[i] == &e) return {static_cast<int>(i)};
  }
  auto holds_target = [&e](const RecordInfo& candidate, std::vector<int>& p) {
    for (size_t j = 0; j < candidate.nested_enums.size(); ++j) {
      if (candidate.nested_enums[j] == &e) {
        // Completes the path after the record positions: the first enumeration nested in the first
        // nested record of the second top-level record gets {1, 0, 0}.
        p.push_back(static_cast<int>(j));
        return true;
      }
    }
    return false;
  };
  if (!FindPath(file.records, holds_target, path)) path.clear();
  return path;
}

DescriptorRef DescriptorOf(const RecordInfo& r) {
  return {r.file().compressed_descriptor(), IndexPath(r)};
}

DescriptorRef DescriptorOf(const EnumInfo& e) {
  return {e.file().compressed_descriptor(), IndexPath(e)};
}

}  // namespace ambrel::protort
