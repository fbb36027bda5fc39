// Test-only: checks emitted descriptors against an independent reading of
// the descriptor format (the system's protobuf library, linked into tests
// only). A file's compressed descriptor is gunzipped, parsed as a
// FileDescriptorProto and built in a DescriptorPool, which resolves every
// import and type name; the built file is then compared with the tables.
#ifndef AMBREL_PLATFORM_PROTORT_TESTING_ORACLE_H_
#define AMBREL_PLATFORM_PROTORT_TESTING_ORACLE_H_

#include <google/protobuf/descriptor.h>

#include <string>
#include <string_view>

#include "platform/protort/schema.h"

namespace ambrel::protort::oracle {

class Pool {
 public:
  // A pool that already holds "google/protobuf/descriptor.proto".
  Pool();

  // Builds the file from its compressed descriptor; null (and a test
  // failure) when it does not gunzip, parse or build.
  const google::protobuf::FileDescriptor* Add(const FileInfo& file);

  // Builds every file of the FileDescriptorSet at `path` (what protoc writes
  // with --include_imports) that the pool does not hold yet; false (and a
  // test failure) when the set does not read or a file does not build.
  bool AddSet(const std::string& path);

  // The built file of that path, or null (and a test failure).
  const google::protobuf::FileDescriptor* Find(std::string_view path) const;

  const google::protobuf::DescriptorPool& pool() const { return pool_; }

 private:
  google::protobuf::DescriptorPool pool_;
};

// Expects the built file to say what the tables say: path, package, imports,
// records (names, fields with numbers, labels, types, type names, JSON names,
// one-of indexes, options; one-ofs; nested records and enumerations; reserved
// ranges; deprecation), enumerations, extensions, file options, syntax, and
// that every index path leads to its record or enumeration.
void ExpectMatches(const google::protobuf::FileDescriptor& built, const FileInfo& file);

// Expects our file (built from our descriptor) to describe the same schema as
// the reference (protoc's compilation of a hand-written schema source): path,
// package, syntax, imports in order, records in order (full names,
// deprecation, fields in declaration order with names, numbers, labels,
// types, type names, JSON names, one-of membership, packing and our field
// options; one-ofs; reserved ranges; nested records and enumerations),
// enumerations with their values, extensions, and our file options.
void ExpectSameSchema(const google::protobuf::FileDescriptor& ours,
                      const google::protobuf::FileDescriptor& reference);

}  // namespace ambrel::protort::oracle

#endif  // AMBREL_PLATFORM_PROTORT_TESTING_ORACLE_H_
