// The per-package names of a schema package's codec: every package has the
// same three reader error values and byte-level operations, named for it
// (ErrInvalidLengthMetrics, sovMetrics, skipMetrics, ...). They are thin
// aliases of the shared codec; these macros write them once.
//
//   In the package header, inside its namespace:  PROTORT_PACKAGE_CODEC_DECLARATIONS(Metrics)
//   In the package source, after its FileInfo:    PROTORT_PACKAGE_CODEC_DEFINITIONS(Metrics, kFile)
#ifndef AMBREL_PLATFORM_PROTORT_PACKAGE_H_
#define AMBREL_PLATFORM_PROTORT_PACKAGE_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/errors/error.h"
#include "platform/protort/codec.h"
#include "platform/protort/registry.h"
#include "platform/protort/wire.h"

// The reader's error values of the package: "proto: negative length found
// during unmarshaling", "proto: integer overflow", "proto: unexpected end of
// group". sov: the varint length of x, 1 to 10. encodeVarint: writes the varint
// of v to end just before position `offset` of buf and returns the position of
// its first byte. skip: the length of the field that starts data (key
// included), or the package's reader error.
#define PROTORT_PACKAGE_CODEC_DECLARATIONS(Pkg)                                         \
  const ::ambrel::Error& ErrInvalidLength##Pkg();                                       \
  const ::ambrel::Error& ErrIntOverflow##Pkg();                                         \
  const ::ambrel::Error& ErrUnexpectedEndOfGroup##Pkg();                                \
  inline size_t sov##Pkg(uint64_t x) { return ::ambrel::protort::wire::SizeVarint(x); } \
  inline size_t encodeVarint##Pkg(std::span<uint8_t> buf, size_t offset, uint64_t v) {  \
    return ::ambrel::protort::wire::EncodeVarint(buf, offset, v);                       \
  }                                                                                     \
  ::ambrel::Result<int64_t> skip##Pkg(std::span<const uint8_t> data)

#define PROTORT_PACKAGE_CODEC_DEFINITIONS(Pkg, file)                                       \
  const ::ambrel::Error& ErrInvalidLength##Pkg() {                                         \
    return ::ambrel::protort::CodecErrorsOf<file>().invalid_length;                        \
  }                                                                                        \
  const ::ambrel::Error& ErrIntOverflow##Pkg() {                                           \
    return ::ambrel::protort::CodecErrorsOf<file>().int_overflow;                          \
  }                                                                                        \
  const ::ambrel::Error& ErrUnexpectedEndOfGroup##Pkg() {                                  \
    return ::ambrel::protort::CodecErrorsOf<file>().unexpected_end_of_group;               \
  }                                                                                        \
  ::ambrel::Result<int64_t> skip##Pkg(std::span<const uint8_t> data) {                     \
    return ::ambrel::protort::codec::Skip(data, ::ambrel::protort::CodecErrorsOf<file>()); \
  }                                                                                        \
  static_assert(true, "")

#endif  // AMBREL_PLATFORM_PROTORT_PACKAGE_H_
