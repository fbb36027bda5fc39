// Byte-level pieces of the binary encoding: varints, zigzag codes and
// little-endian fixed-width values.
//
// The writer fills its buffer from the end towards the start, so the put
// functions here take the position just past the bytes to write and return
// the position of the first byte written. The raw-pointer forms are for the
// generic writer, whose buffer is sized exactly beforehand; the span form of
// EncodeVarint checks its arguments.
#ifndef AMBREL_PLATFORM_PROTORT_WIRE_H_
#define AMBREL_PLATFORM_PROTORT_WIRE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/errors/check.h"

namespace ambrel::protort::wire {

// The length of the varint of x: 1 for 0 to 127, up to 10.
constexpr size_t SizeVarint(uint64_t x) {
  return static_cast<size_t>((std::bit_width(x | 1) + 6) / 7);
}

// The 64-bit zigzag code of a signed value: 0, -1, 1, -2 ... to 0, 1, 2, 3 ...
constexpr uint64_t Zigzag64(int64_t n) {
  return (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63);
}
// The 32-bit zigzag code, as an unsigned 32-bit value.
constexpr uint32_t Zigzag32(int32_t n) {
  return (static_cast<uint32_t>(n) << 1) ^ static_cast<uint32_t>(n >> 31);
}
constexpr int64_t Unzigzag64(uint64_t u) { return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1)); }
constexpr int32_t Unzigzag32(uint32_t u) { return static_cast<int32_t>((u >> 1) ^ (~(u & 1) + 1)); }

// The length of the varint of the 64-bit zigzag code of x taken as signed.
constexpr size_t SizeZigzag(uint64_t x) { return SizeVarint(Zigzag64(static_cast<int64_t>(x))); }

// Writes the varint of v so that it ends just before `end`; returns its first byte.
inline uint8_t* PutVarint(uint8_t* end, uint64_t v) {
  uint8_t* start = end - SizeVarint(v);
  uint8_t* p = start;
  while (v >= 0x80) {
    *p++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p = static_cast<uint8_t>(v);
  return start;
}

// Writes the 8 (4) little-endian bytes of v just before `end`; returns their first byte.
inline uint8_t* PutFixed64(uint8_t* end, uint64_t v) {
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
  end -= 8;
  std::memcpy(end, &v, 8);
  return end;
}
inline uint8_t* PutFixed32(uint8_t* end, uint32_t v) {
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap32(v);
  end -= 4;
  std::memcpy(end, &v, 4);
  return end;
}

// Copies `bytes` just before `end`; returns their first byte.
inline uint8_t* PutBytes(uint8_t* end, const void* bytes, size_t n) {
  end -= n;
  if (n != 0) std::memcpy(end, bytes, n);
  return end;
}

inline uint64_t LoadFixed64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
  return v;
}
inline uint32_t LoadFixed32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// Writes the varint of v so that it ends just before position `offset` of
// `buf` and returns the position of its first byte. `offset` must lie within
// the buffer and leave room for the varint in front of it.
inline size_t EncodeVarint(std::span<uint8_t> buf, size_t offset, uint64_t v) {
  AMBREL_CHECK(offset <= buf.size() && offset >= SizeVarint(v), "varint does not fit the buffer");
  return static_cast<size_t>(PutVarint(buf.data() + offset, v) - buf.data());
}

}  // namespace ambrel::protort::wire

#endif  // AMBREL_PLATFORM_PROTORT_WIRE_H_
