/*
 * Describes the schema's custom field and file options as constant tables of extensions, bundles
 * them into one file description, and offers that description for direct reading or for
 * registration on request.
 */
#include "platform/protort/options.h"

#include "platform/protort/descriptor.h"

namespace ambrel::protort::options {

namespace {

// Sets just these five properties; everything else in ExtensionInfo keeps its default.
constexpr ExtensionInfo Extension(std::string_view extendee, int32_t number, std::string_view name,
                                  std::string_view json_name, Type type) {
  ExtensionInfo e;
  e.extendee = extendee;
  e.field.number = number;
  e.field.name = name;
  e.field.json_name = json_name;
  e.field.type = type;
  return e;
}

// The leading dot marks a fully qualified protobuf name.
constexpr std::string_view kFieldOptions = ".google.protobuf.FieldOptions";
constexpr std::string_view kFileOptions = ".google.protobuf.FileOptions";

constexpr ExtensionInfo kExtensions[] = {
    Extension(kFieldOptions, kNonNullable, "non_nullable", "nonNullable", Type::kBool),
    Extension(kFieldOptions, kIdentifierType, "identifier_type", "identifierType", Type::kString),
    Extension(kFileOptions, kOwnWriter, "own_writer", "ownWriter", Type::kBool),
    Extension(kFileOptions, kOwnReader, "own_reader", "ownReader", Type::kBool),
    Extension(kFileOptions, kOwnSize, "own_size", "ownSize", Type::kBool),
    Extension(kFileOptions, kNoUnknownFields, "no_unknown_fields", "noUnknownFields", Type::kBool),
    Extension(kFileOptions, kNoSizeCache, "no_size_cache", "noSizeCache", Type::kBool),
    Extension(kFileOptions, kNoUnkeyedGuard, "no_unkeyed_guard", "noUnkeyedGuard", Type::kBool),
    Extension(kFileOptions, kCppNamespace, "cpp_namespace", "cppNamespace", Type::kString),
};

// The file that declares both extended messages, FieldOptions and FileOptions.
constexpr std::string_view kImports[] = {"google/protobuf/descriptor.proto"};

extern const FileInfo kFile;
// The initializer names kFile itself and stores only the address of CompressedDescriptor, without
// calling it. Being constexpr, the object is ready before any dynamic initialization runs.
constexpr FileInfo kFile{
    .path = kPath,
    .package = "ambrel.protort",
    .imports = kImports,
    .extensions = kExtensions,
    .compressed_descriptor = &CompressedDescriptor<kFile>,
};

}  // namespace

const FileInfo& File() { return kFile; }

// Registers the same object that File() returns, so both routes lead to one description.
void RegisterSchema(Registry& registry) { RegisterFileContents(registry, kFile); }

}  // namespace ambrel::protort::options
