/*
 * Defines the constant tables that describe the test schema and ties them to the record and
 * enumeration types of the header. The tables refer to each other by address: the file lists its
 * top-level records and enumerations, records list what is nested in them, and each entry leads
 * back to the file through a function. Field lists are not repeated here, since the header's
 * ProtoFields functions declare them.
 */
#include "platform/protort/testing/test_schema.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::protort::test {

namespace {

// Declared ahead because the tables below lead back to the file while the file points to them.
// Going through FileRef breaks the cycle: kFile is read only when the function is called.
extern const FileInfo kFile;
const FileInfo& FileRef() { return kFile; }

// Values stand in declaration order, not sorted; -2 covers a negative number.
constexpr EnumValueInfo kColorValues[] = {
    {0, "COLOR_UNSPECIFIED"}, {1, "COLOR_RED"}, {-2, "COLOR_DEEP"}};
constexpr EnumInfo kColor{.full_name = "ambrel.protort.test.Color",
                          .schema_name = "ambrel.protort.test.Color",
                          .values = kColorValues,
                          .file = &FileRef};

constexpr EnumValueInfo kModeValues[] = {{0, "MODE_A"}, {1, "MODE_B"}};
// The two names differ for a nested enumeration: full_name joins the nesting with underscores,
// schema_name with dots.
constexpr EnumInfo kMode{.full_name = "ambrel.protort.test.Sample_Inner_Mode",
                         .schema_name = "ambrel.protort.test.Sample.Inner.Mode",
                         .values = kModeValues,
                         .file = &FileRef};

constexpr RecordInfo kLeaf = MakeRecordInfo<Leaf>(
    {.full_name = "ambrel.protort.test.Leaf", .type_name = "Leaf", .file = &FileRef});

constexpr const EnumInfo* kInnerEnums[] = {&kMode};
constexpr RecordInfo kInner =
    MakeRecordInfo<Sample_Inner>({.full_name = "ambrel.protort.test.Sample.Inner",
                                  .type_name = "Sample_Inner",
                                  .file = &FileRef,
                                  .nested_enums = kInnerEnums});

constexpr const RecordInfo* kSampleNested[] = {&kInner};
// Both ends are inclusive, so the first entry reserves just 4 and the second 10, 11 and 12.
constexpr ReservedRange kSampleReserved[] = {{4, 4}, {10, 12}};
constexpr RecordInfo kSample = MakeRecordInfo<Sample>({.full_name = "ambrel.protort.test.Sample",
                                                       .type_name = "Sample",
                                                       .file = &FileRef,
                                                       .nested = kSampleNested,
                                                       .reserved = kSampleReserved});

constexpr RecordInfo kOld = MakeRecordInfo<Old>({.full_name = "ambrel.protort.test.Old",
                                                 .type_name = "Old",
                                                 .file = &FileRef,
                                                 .deprecated = true});

constexpr RecordInfo kNode = MakeRecordInfo<Node>(
    {.full_name = "ambrel.protort.test.Node", .type_name = "Node", .file = &FileRef});

constexpr std::string_view kImports[] = {options::kPath};
// The order must be that of the schema, since positions form the index paths: Sample is 1 here.
// Inner is absent because it is reached through kSample.
constexpr const RecordInfo* kRecords[] = {&kLeaf, &kSample, &kOld, &kNode};
constexpr const EnumInfo* kEnums[] = {&kColor};

// Naming kFile inside its own initializer works because the template arguments need only its
// identity, not its value.
constexpr FileInfo kFile{.path = "ambrel/protort/test/test.proto",
                         .package = "ambrel.protort.test",
                         .imports = kImports,
                         .records = kRecords,
                         .enums = kEnums,
                         .cpp_namespace = "ambrel::protort::test",
                         .compressed_descriptor = &CompressedDescriptor<kFile>,
                         .codec_errors = &CodecErrorsOf<kFile>};

}  // namespace

// The argument only selects the overload by its type; its value is ignored.
const EnumInfo& ProtoEnumInfo(Color) { return kColor; }
const EnumInfo& ProtoEnumInfo(Sample_Inner_Mode) { return kMode; }

PROTORT_RECORD_IMPL(Leaf, kLeaf)
PROTORT_RECORD_IMPL(Sample_Inner, kInner)
PROTORT_RECORD_IMPL(Sample, kSample)
PROTORT_RECORD_IMPL(Old, kOld)
PROTORT_RECORD_IMPL(Node, kNode)

const FileInfo& File() { return kFile; }

void RegisterSchema(Registry& registry) {
  // The options schema goes first, as this file imports it.
  options::RegisterSchema(registry);
  RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::protort::test
