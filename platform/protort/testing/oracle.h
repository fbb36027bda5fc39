// Test-only: checks emitted descriptors against an independent reading of
// the descriptor format (the system's protobuf library, linked into tests
// only). A file's compressed descriptor is gunzipped, parsed as a
// FileDescriptorProto and built in a DescriptorPool, which resolves every
// import and type name; the built file is then compared with the tables.
#ifndef AMBREL_PLATFORM_PROTORT_TESTING_ORACLE_H_
#define AMBREL_PLATFORM_PROTORT_TESTING_ORACLE_H_

#include <google/protobuf/descriptor.h>

#include "platform/protort/schema.h"

namespace ambrel::protort::oracle {

class Pool {
 public:
  // A pool that already holds "google/protobuf/descriptor.proto".
  Pool();

  // Builds the file from its compressed descriptor; null (and a test
  // failure) when it does not gunzip, parse or build.
  const google::protobuf::FileDescriptor* Add(const FileInfo& file);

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

}  // namespace ambrel::protort::oracle

#endif  // AMBREL_PLATFORM_PROTORT_TESTING_ORACLE_H_
