/*
 * Reads schema descriptors with the protobuf library and compares them piece by piece with either
 * our tables or a reference descriptor. A Pool turns compressed descriptors or a descriptor set
 * into built files, and the two public comparisons then walk such a file from its top level down
 * through records, fields and enumerations. Differences are reported as test failures, with scoped
 * traces naming the element being compared. Count mismatches end only the helper that found them,
 * so its callers go on. Files must be added to a pool after the files they import.
 */
#include "platform/protort/testing/oracle.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::protort::oracle {

namespace gp = google::protobuf;

namespace {

// The unknown field `number` of an options message (our extensions are
// unknown to the generated options types), or null.
const gp::UnknownField* Option(const gp::Message& options, int number) {
  const gp::UnknownFieldSet& set = options.GetReflection()->GetUnknownFields(options);
  for (int i = 0; i < set.field_count(); ++i) {
    // The pointer leads into the options message's own unknown field set, so it is valid only
    // while that message lives unchanged.
    if (set.field(i).number() == number) return &set.field(i);
  }
  return nullptr;
}

// Only a varint of exactly 1 counts as true. An option written as false and an absent one both
// give false, so comparisons treat them alike.
bool BoolOption(const gp::Message& options, int number) {
  const gp::UnknownField* f = Option(options, number);
  return f != nullptr && f->type() == gp::UnknownField::TYPE_VARINT && f->varint() == 1;
}

// An absent option and one of another wire type both read as empty text, which matches a table
// entry left empty.
std::string StringOption(const gp::Message& options, int number) {
  const gp::UnknownField* f = Option(options, number);
  if (f == nullptr || f->type() != gp::UnknownField::TYPE_LENGTH_DELIMITED) return "";
  return f->length_delimited();
}

// Walks outwards from d and inserts each index at the front, so the outermost record comes first.
// A null d gives an empty path.
std::vector<int> PathOf(const gp::Descriptor* d) {
  std::vector<int> path;
  for (; d != nullptr; d = d->containing_type()) path.insert(path.begin(), d->index());
  return path;
}

// The enclosing records' path followed by the enumeration's own index. In the test schema Sample
// is record 1, Inner its nested record 0 and Mode enumeration 0 of Inner, giving 1, 0, 0. A
// top-level enumeration has no enclosing record, so its path is just its index.
std::vector<int> PathOf(const gp::EnumDescriptor* e) {
  std::vector<int> path = PathOf(e->containing_type());
  path.push_back(e->index());
  return path;
}

// Serves both record fields and extensions. ExpectRecord passes an empty extendee, which skips the
// last check; ExpectMatches passes the extended type's name.
void ExpectField(const gp::FieldDescriptor& d, const FieldInfo& f, std::string_view extendee) {
  SCOPED_TRACE(d.full_name());
  EXPECT_EQ(d.name(), f.name);
  EXPECT_EQ(d.number(), f.number);
  EXPECT_EQ(d.json_name(), f.json_name);
  // Compared as numbers because the two enumerations are distinct types; Type must therefore keep
  // the descriptor format's numbering.
  EXPECT_EQ(static_cast<int>(d.type()), static_cast<int>(f.type));
  EXPECT_EQ(d.is_repeated(), f.repeated());
  // Checked in one direction only: proto3 packs repeated numeric fields by default, so is_packed
  // can be true without the option being written.
  if (f.packed) {
    EXPECT_TRUE(d.is_packed());
  }
  // The "real" accessor passes over the one-ofs that protobuf synthesises for proto3 optional
  // fields. -1 stands for a field outside any one-of.
  const gp::OneofDescriptor* oneof = d.real_containing_oneof();
  EXPECT_EQ(oneof ? oneof->index() : -1, f.oneof_index);
  if (f.type == Type::kMessage) {
    // Returns from this helper before the null pointer would be dereferenced; the remaining checks
    // of this field are then skipped.
    ASSERT_NE(d.message_type(), nullptr);
    EXPECT_EQ(d.message_type()->full_name(), f.record().full_name);
  }
  if (f.type == Type::kEnum) {
    ASSERT_NE(d.enum_type(), nullptr);
    EXPECT_EQ(d.enum_type()->full_name(), f.enumeration().schema_name);
  }
  EXPECT_EQ(BoolOption(d.options(), options::kNonNullable), f.non_nullable);
  EXPECT_EQ(StringOption(d.options(), options::kIdentifierType), f.custom_type);
  if (!extendee.empty()) {
    ASSERT_NE(d.containing_type(), nullptr);
    // The table writes the extended type fully qualified with a leading dot, while full_name() has
    // none. For an extension, containing_type() is the message being extended.
    EXPECT_EQ("." + d.containing_type()->full_name(), extendee);
  }
}

void ExpectEnum(const gp::EnumDescriptor& d, const EnumInfo& e) {
  SCOPED_TRACE(d.full_name());
  EXPECT_EQ(d.full_name(), e.schema_name);
  // The loop indexes both lists with one counter, so unequal lengths must stop here.
  ASSERT_EQ(static_cast<size_t>(d.value_count()), e.values.size());
  for (int i = 0; i < d.value_count(); ++i) {
    EXPECT_EQ(d.value(i)->name(), e.values[i].name);
    EXPECT_EQ(d.value(i)->number(), e.values[i].number);
  }
  EXPECT_EQ(PathOf(&d), IndexPath(e));
}

void ExpectRecord(const gp::Descriptor& d, const RecordInfo& r) {
  SCOPED_TRACE(d.full_name());
  EXPECT_EQ(d.full_name(), r.full_name);
  EXPECT_EQ(PathOf(&d), IndexPath(r));
  EXPECT_EQ(d.options().deprecated(), r.deprecated);
  ASSERT_EQ(static_cast<size_t>(d.field_count()), r.fields.size());
  // Fields pair up by declaration order, not by number: Sample's flag has number 3 but is declared
  // last, so it must also be last in the table.
  for (int i = 0; i < d.field_count(); ++i) ExpectField(*d.field(i), r.fields[i], {});
  ASSERT_EQ(static_cast<size_t>(d.real_oneof_decl_count()), r.oneofs.size());
  // Protobuf places synthetic one-ofs after the declared ones, so the indexes below the real count
  // are exactly the declared one-ofs.
  for (int i = 0; i < d.real_oneof_decl_count(); ++i) {
    EXPECT_EQ(d.oneof_decl(i)->name(), r.oneofs[i].name);
  }
  ASSERT_EQ(static_cast<size_t>(d.reserved_range_count()), r.reserved.size());
  for (int i = 0; i < d.reserved_range_count(); ++i) {
    EXPECT_EQ(d.reserved_range(i)->start, r.reserved[i].start);
    // The table's end is inclusive and the descriptor's is exclusive: a table range of 10 to 12
    // must appear as start 10, end 13, and the single number 4 as start 4, end 5.
    EXPECT_EQ(d.reserved_range(i)->end, r.reserved[i].end + 1) << "exclusive end";
  }
  ASSERT_EQ(static_cast<size_t>(d.nested_type_count()), r.nested.size());
  // Recurses, so records nested at any depth get the same checks, including that their index path
  // is right.
  for (int i = 0; i < d.nested_type_count(); ++i) ExpectRecord(*d.nested_type(i), *r.nested[i]);
  ASSERT_EQ(static_cast<size_t>(d.enum_type_count()), r.nested_enums.size());
  for (int i = 0; i < d.enum_type_count(); ++i) ExpectEnum(*d.enum_type(i), *r.nested_enums[i]);
}

// A pool computes a default JSON name when the descriptor has none; this
// checks that the descriptor itself carries each one.
void ExpectJsonNamesWritten(const gp::DescriptorProto& message) {
  for (const gp::FieldDescriptorProto& f : message.field()) {
    EXPECT_TRUE(f.has_json_name()) << message.name() << "." << f.name();
  }
  for (const gp::DescriptorProto& nested : message.nested_type()) ExpectJsonNamesWritten(nested);
}

// Compares just the listed option numbers, split by how their values are read; a difference in any
// other option goes unreported. Each failure names the option number.
void ExpectSameOptions(const gp::Message& ours, const gp::Message& reference,
                       std::initializer_list<int> bools, std::initializer_list<int> strings) {
  for (int n : bools) EXPECT_EQ(BoolOption(ours, n), BoolOption(reference, n)) << "option " << n;
  for (int n : strings) {
    EXPECT_EQ(StringOption(ours, n), StringOption(reference, n)) << "option " << n;
  }
}

// Gives a name to compare instead of a pointer, since descriptors of one type built in separate
// pools are different objects. Scalar fields give empty text, so a scalar never equals a record or
// enumeration.
std::string TypeName(const gp::FieldDescriptor& f) {
  if (f.message_type() != nullptr) return f.message_type()->full_name();
  if (f.enum_type() != nullptr) return f.enum_type()->full_name();
  return "";
}

void ExpectSameField(const gp::FieldDescriptor& ours, const gp::FieldDescriptor& reference) {
  SCOPED_TRACE(reference.full_name());
  EXPECT_EQ(ours.name(), reference.name());
  EXPECT_EQ(ours.number(), reference.number());
  EXPECT_EQ(ours.label(), reference.label());
  EXPECT_EQ(ours.type(), reference.type());
  EXPECT_EQ(TypeName(ours), TypeName(reference));
  EXPECT_EQ(ours.json_name(), reference.json_name());
  EXPECT_EQ(ours.is_packed(), reference.is_packed());
  // One-of membership is matched by name, with empty text for a field outside any declared one-of.
  const gp::OneofDescriptor* a = ours.real_containing_oneof();
  const gp::OneofDescriptor* b = reference.real_containing_oneof();
  EXPECT_EQ(a ? a->name() : "", b ? b->name() : "");
  // For an ordinary field the containing record was already compared by ExpectSameRecord; for an
  // extension this is the extended message, which nothing else checks.
  if (ours.is_extension() || reference.is_extension()) {
    EXPECT_EQ(ours.containing_type()->full_name(), reference.containing_type()->full_name());
  }
  ExpectSameOptions(ours.options(), reference.options(), {options::kNonNullable},
                    {options::kIdentifierType});
}

void ExpectSameEnum(const gp::EnumDescriptor& ours, const gp::EnumDescriptor& reference) {
  SCOPED_TRACE(reference.full_name());
  EXPECT_EQ(ours.full_name(), reference.full_name());
  ASSERT_EQ(ours.value_count(), reference.value_count());
  for (int i = 0; i < reference.value_count(); ++i) {
    EXPECT_EQ(ours.value(i)->name(), reference.value(i)->name());
    EXPECT_EQ(ours.value(i)->number(), reference.value(i)->number());
  }
}

// The caller pairs records by position, so a reordered record shows up as a full name mismatch.
// Each count is asserted before its loop because the descriptor accessors need an index in range.
void ExpectSameRecord(const gp::Descriptor& ours, const gp::Descriptor& reference) {
  SCOPED_TRACE(reference.full_name());
  EXPECT_EQ(ours.full_name(), reference.full_name());
  EXPECT_EQ(ours.options().deprecated(), reference.options().deprecated());
  ASSERT_EQ(ours.field_count(), reference.field_count());
  for (int i = 0; i < reference.field_count(); ++i) {
    ExpectSameField(*ours.field(i), *reference.field(i));
  }
  ASSERT_EQ(ours.real_oneof_decl_count(), reference.real_oneof_decl_count());
  for (int i = 0; i < reference.real_oneof_decl_count(); ++i) {
    EXPECT_EQ(ours.oneof_decl(i)->name(), reference.oneof_decl(i)->name());
  }
  ASSERT_EQ(ours.reserved_range_count(), reference.reserved_range_count());
  for (int i = 0; i < reference.reserved_range_count(); ++i) {
    EXPECT_EQ(ours.reserved_range(i)->start, reference.reserved_range(i)->start);
    // Both ends come from descriptors and are exclusive, so they compare directly, without the
    // adjustment ExpectRecord makes.
    EXPECT_EQ(ours.reserved_range(i)->end, reference.reserved_range(i)->end);
  }
  ASSERT_EQ(ours.nested_type_count(), reference.nested_type_count());
  for (int i = 0; i < reference.nested_type_count(); ++i) {
    ExpectSameRecord(*ours.nested_type(i), *reference.nested_type(i));
  }
  ASSERT_EQ(ours.enum_type_count(), reference.enum_type_count());
  for (int i = 0; i < reference.enum_type_count(); ++i) {
    ExpectSameEnum(*ours.enum_type(i), *reference.enum_type(i));
  }
}

}  // namespace

Pool::Pool() {
  gp::FileDescriptorProto proto;
  // Copies the library's own description of descriptor.proto into this pool. A pool resolves
  // imports only among the files it holds, so a schema importing descriptor.proto would otherwise
  // fail to build.
  gp::FileDescriptorProto::descriptor()->file()->CopyTo(&proto);
  EXPECT_NE(pool_.BuildFile(proto), nullptr);
}

// The returned descriptor belongs to the pool and must not outlive it.
const gp::FileDescriptor* Pool::Add(const FileInfo& file) {
  auto [raw, err] = Gunzip(file.compressed_descriptor());
  EXPECT_FALSE(err) << err.message();
  if (err) return nullptr;
  gp::FileDescriptorProto proto;
  EXPECT_TRUE(proto.ParseFromArray(raw.data(), static_cast<int>(raw.size()))) << file.path;
  // Must look at the parsed proto: once built, json_name() returns a computed default and a
  // missing name can no longer be noticed.
  for (const gp::DescriptorProto& message : proto.message_type()) ExpectJsonNamesWritten(message);
  const gp::FileDescriptor* built = pool_.BuildFile(proto);
  EXPECT_NE(built, nullptr) << file.path;
  return built;
}

bool Pool::AddSet(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  gp::FileDescriptorSet set;
  if (!in || !set.ParseFromIstream(&in)) {
    ADD_FAILURE() << "cannot read the descriptor set " << path;
    return false;
  }
  // Relies on the set listing each file after its imports, the order protoc writes with
  // --include_imports.
  for (const gp::FileDescriptorProto& file : set.file()) {
    // Skips files already held, such as descriptor.proto from the constructor, since a pool
    // refuses a second, differing file of the same name.
    if (pool_.FindFileByName(file.name()) != nullptr) continue;
    if (pool_.BuildFile(file) == nullptr) {
      ADD_FAILURE() << "cannot build " << file.name() << " of " << path;
      return false;
    }
  }
  return true;
}

const gp::FileDescriptor* Pool::Find(std::string_view path) const {
  const gp::FileDescriptor* file = pool_.FindFileByName(std::string(path));
  EXPECT_NE(file, nullptr) << path;
  return file;
}

void ExpectSameSchema(const gp::FileDescriptor& ours, const gp::FileDescriptor& reference) {
  SCOPED_TRACE(reference.name());
  EXPECT_EQ(ours.name(), reference.name());
  EXPECT_EQ(ours.package(), reference.package());
  EXPECT_EQ(ours.syntax(), reference.syntax());
  // Imports are compared by position, so the same imports in another order fail.
  ASSERT_EQ(ours.dependency_count(), reference.dependency_count());
  for (int i = 0; i < reference.dependency_count(); ++i) {
    EXPECT_EQ(ours.dependency(i)->name(), reference.dependency(i)->name());
  }
  ASSERT_EQ(ours.message_type_count(), reference.message_type_count());
  for (int i = 0; i < reference.message_type_count(); ++i) {
    ExpectSameRecord(*ours.message_type(i), *reference.message_type(i));
  }
  ASSERT_EQ(ours.enum_type_count(), reference.enum_type_count());
  for (int i = 0; i < reference.enum_type_count(); ++i) {
    ExpectSameEnum(*ours.enum_type(i), *reference.enum_type(i));
  }
  ASSERT_EQ(ours.extension_count(), reference.extension_count());
  for (int i = 0; i < reference.extension_count(); ++i) {
    ExpectSameField(*ours.extension(i), *reference.extension(i));
  }
  ExpectSameOptions(ours.options(), reference.options(),
                    {options::kOwnWriter, options::kOwnReader, options::kOwnSize,
                     options::kNoUnknownFields, options::kNoSizeCache, options::kNoUnkeyedGuard},
                    {options::kCppNamespace});
}

void ExpectMatches(const gp::FileDescriptor& built, const FileInfo& file) {
  SCOPED_TRACE(built.name());
  EXPECT_EQ(built.name(), file.path);
  EXPECT_EQ(built.package(), file.package);
  // The syntax is expected to be proto3 for every file; it is not taken from the table.
  EXPECT_EQ(built.syntax(), gp::FileDescriptor::SYNTAX_PROTO3);
  ASSERT_EQ(static_cast<size_t>(built.dependency_count()), file.imports.size());
  for (int i = 0; i < built.dependency_count(); ++i) {
    EXPECT_EQ(built.dependency(i)->name(), file.imports[i]);
  }
  ASSERT_EQ(static_cast<size_t>(built.message_type_count()), file.records.size());
  for (int i = 0; i < built.message_type_count(); ++i) {
    ExpectRecord(*built.message_type(i), *file.records[i]);
  }
  ASSERT_EQ(static_cast<size_t>(built.enum_type_count()), file.enums.size());
  for (int i = 0; i < built.enum_type_count(); ++i) ExpectEnum(*built.enum_type(i), *file.enums[i]);
  ASSERT_EQ(static_cast<size_t>(built.extension_count()), file.extensions.size());
  for (int i = 0; i < built.extension_count(); ++i) {
    // The extendee sits beside the field in the extension's entry, so it is handed over
    // separately.
    ExpectField(*built.extension(i), file.extensions[i].field, file.extensions[i].extendee);
  }
  EXPECT_EQ(StringOption(built.options(), options::kCppNamespace), file.cpp_namespace);
  for (int option : {options::kOwnWriter, options::kOwnReader, options::kOwnSize,
                     options::kNoUnknownFields, options::kNoSizeCache, options::kNoUnkeyedGuard}) {
    // These switches go together: a file with a C++ namespace must set every one of them, and a
    // file without one must set none.
    EXPECT_EQ(BoolOption(built.options(), option), !file.cpp_namespace.empty()) << option;
  }
}

}  // namespace ambrel::protort::oracle
