// The descriptor emitter: a schema file's descriptor, in the descriptor
// format's binary encoding (a FileDescriptorProto), made from the same tables
// that describe the records, and its gzip-compressed form.
#ifndef AMBREL_PLATFORM_PROTORT_DESCRIPTOR_H_
#define AMBREL_PLATFORM_PROTORT_DESCRIPTOR_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/errors/error.h"
#include "platform/protort/schema.h"

namespace ambrel::protort {

// The file's descriptor: path, package, imports, records with their fields
// (name, number, label, type, type name, JSON name, one-of index, options),
// one-of declarations, nested records and enumerations, reserved ranges and
// options; enumerations; extensions; file options; syntax "proto3".
std::vector<uint8_t> EncodeFileDescriptor(const FileInfo& file);

// gzip compression and decompression. Gunzip refuses output beyond
// `max_size` bytes and anything that is not one complete gzip stream.
std::vector<uint8_t> Gzip(std::span<const uint8_t> data);
Result<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> data, size_t max_size = 1 << 24);

// The gzip-compressed descriptor of F, built on first use and kept for the
// life of the process: what FileInfo::compressed_descriptor points to.
//
//   constexpr FileInfo kFile{..., .compressed_descriptor = &CompressedDescriptor<kFile>};
template <const FileInfo& F>
std::span<const uint8_t> CompressedDescriptor() {
  static const std::vector<uint8_t> bytes = Gzip(EncodeFileDescriptor(F));
  return bytes;
}

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_DESCRIPTOR_H_
