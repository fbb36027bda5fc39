/*
 * Turns schema tables into descriptor bytes and packs or unpacks bytes as gzip.
 * EncodeFileDescriptor works from the inside out: helpers build each sub-message in a ProtoWriter
 * of its own, and the enclosing writer copies the finished bytes in behind a key and a length,
 * since a forward writer must know the length first. Fields go out in call order, so the order of
 * table entries carries over into the output. Gzip and Gunzip share no state with the encoder.
 */
#include "platform/protort/descriptor.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/errors/check.h"
#include "platform/protort/options.h"

namespace ambrel::protort {

namespace {

// A forward writer of the binary encoding, enough for descriptors.
class ProtoWriter {
 public:
  // Zero is written too, so one-of index 0 and enumeration value 0 are explicit in the output; a
  // caller leaves a field out by not calling.
  void Varint(int32_t field, uint64_t v) {
    Key(field, WireType::kVarint);
    Raw(v);
  }
  void Bool(int32_t field, bool v) { Varint(field, v ? 1 : 0); }
  void Bytes(int32_t field, std::string_view v) {
    Key(field, WireType::kBytes);
    Raw(v.size());
    out_.append(v);
  }
  void Message(int32_t field, const ProtoWriter& sub) { Bytes(field, sub.out_); }
  bool empty() const { return out_.empty(); }
  const std::string& bytes() const { return out_; }

 private:
  void Key(int32_t field, WireType wt) {
    Raw((static_cast<uint64_t>(field) << 3) | static_cast<uint64_t>(wt));
  }
  // Groups of seven bits, lowest first, with the top bit set on each byte but the last: 300 gives
  // 0xAC 0x02, and 0 still gives one byte.
  void Raw(uint64_t v) {
    while (v >= 0x80) {
      out_ += static_cast<char>((v & 0x7f) | 0x80);
      v >>= 7;
    }
    out_ += static_cast<char>(v);
  }

  std::string out_;
};

// Field numbers of the descriptor format.
namespace fd {
constexpr int32_t kFileName = 1, kFilePackage = 2, kFileDependency = 3, kFileMessageType = 4,
                  kFileEnumType = 5, kFileExtension = 7, kFileOptions = 8, kFileSyntax = 12;
constexpr int32_t kMsgName = 1, kMsgField = 2, kMsgNestedType = 3, kMsgEnumType = 4,
                  kMsgOptions = 7, kMsgOneofDecl = 8, kMsgReservedRange = 9;
constexpr int32_t kRangeStart = 1, kRangeEnd = 2;
constexpr int32_t kFieldName = 1, kFieldExtendee = 2, kFieldNumber = 3, kFieldLabel = 4,
                  kFieldType = 5, kFieldTypeName = 6, kFieldOptions = 8, kFieldOneofIndex = 9,
                  kFieldJsonName = 10;
constexpr int32_t kLabelOptional = 1, kLabelRepeated = 3;
constexpr int32_t kOneofName = 1;
constexpr int32_t kEnumName = 1, kEnumValue = 2;
constexpr int32_t kEnumValueName = 1, kEnumValueNumber = 2;
constexpr int32_t kMessageOptionsDeprecated = 3;
}  // namespace fd

std::string_view LastPart(std::string_view dotted) {
  size_t dot = dotted.rfind('.');
  return dot == std::string_view::npos ? dotted : dotted.substr(dot + 1);
}

// Serves both record fields, which pass an empty extendee, and extensions, which name the record
// they extend.
ProtoWriter Field(const FieldInfo& f, std::string_view extendee) {
  ProtoWriter w;
  w.Bytes(fd::kFieldName, f.name);
  if (!extendee.empty()) w.Bytes(fd::kFieldExtendee, extendee);
  w.Varint(fd::kFieldNumber, static_cast<uint64_t>(f.number));
  w.Varint(fd::kFieldLabel, f.repeated() ? fd::kLabelRepeated : fd::kLabelOptional);
  w.Varint(fd::kFieldType, static_cast<uint64_t>(f.type));
  if (f.type == Type::kMessage) {
    AMBREL_CHECK(f.record != nullptr, "record field without a record type");
    // The leading dot marks the name as fully qualified, so a reader does not search the enclosing
    // scopes for it.
    w.Bytes(fd::kFieldTypeName, "." + std::string(f.record().full_name));
  } else if (f.type == Type::kEnum) {
    AMBREL_CHECK(f.enumeration != nullptr, "enumeration field without an enumeration");
    w.Bytes(fd::kFieldTypeName, "." + std::string(f.enumeration().schema_name));
  }
  ProtoWriter opts;
  if (f.non_nullable) opts.Bool(options::kNonNullable, true);
  if (!f.custom_type.empty()) opts.Bytes(options::kIdentifierType, f.custom_type);
  if (!opts.empty()) w.Message(fd::kFieldOptions, opts);
  // 0 is a valid index, so only a negative one means outside a one-of. The index counts the one-of
  // declarations in the order Message writes them.
  if (f.oneof_index >= 0) w.Varint(fd::kFieldOneofIndex, static_cast<uint64_t>(f.oneof_index));
  w.Bytes(fd::kFieldJsonName, f.json_name);
  return w;
}

ProtoWriter Enum(const EnumInfo& e) {
  ProtoWriter w;
  w.Bytes(fd::kEnumName, LastPart(e.schema_name));
  for (const EnumValueInfo& v : e.values) {
    ProtoWriter value;
    value.Bytes(fd::kEnumValueName, v.name);
    // Sign extension to 64 bits comes first, because the format encodes a negative int32 as a
    // ten-byte varint: -1 goes out as 0xFFFFFFFFFFFFFFFF.
    value.Varint(fd::kEnumValueNumber, static_cast<uint64_t>(static_cast<int64_t>(v.number)));
    w.Message(fd::kEnumValue, value);
  }
  return w;
}

ProtoWriter Message(const RecordInfo& r) {
  ProtoWriter w;
  w.Bytes(fd::kMsgName, r.name());
  for (const FieldInfo& f : r.fields) w.Message(fd::kMsgField, Field(f, {}));
  for (const RecordInfo* nested : r.nested) w.Message(fd::kMsgNestedType, Message(*nested));
  for (const EnumInfo* e : r.nested_enums) w.Message(fd::kMsgEnumType, Enum(*e));
  if (r.deprecated) {
    ProtoWriter opts;
    opts.Bool(fd::kMessageOptionsDeprecated, true);
    w.Message(fd::kMsgOptions, opts);
  }
  for (const OneofInfo& o : r.oneofs) {
    ProtoWriter decl;
    decl.Bytes(fd::kOneofName, o.name);
    w.Message(fd::kMsgOneofDecl, decl);
  }
  for (const ReservedRange& range : r.reserved) {
    ProtoWriter rr;
    rr.Varint(fd::kRangeStart, static_cast<uint64_t>(range.start));
    // The table's own end is inclusive, so a lone reserved 11 is written as start 11 and end 12.
    rr.Varint(fd::kRangeEnd, static_cast<uint64_t>(range.end) + 1);  // exclusive end
    w.Message(fd::kMsgReservedRange, rr);
  }
  return w;
}

// Schema files of records carry the generator switches and their namespace.
ProtoWriter FileOptions(const FileInfo& f) {
  ProtoWriter w;
  // The empty writer makes EncodeFileDescriptor leave the options out.
  if (f.cpp_namespace.empty()) return w;
  for (int32_t option :
       {options::kOwnWriter, options::kOwnReader, options::kOwnSize, options::kNoUnknownFields,
        options::kNoSizeCache, options::kNoUnkeyedGuard}) {
    w.Bool(option, true);
  }
  w.Bytes(options::kCppNamespace, f.cpp_namespace);
  return w;
}

}  // namespace

std::vector<uint8_t> EncodeFileDescriptor(const FileInfo& file) {
  ProtoWriter w;
  w.Bytes(fd::kFileName, file.path);
  w.Bytes(fd::kFilePackage, file.package);
  for (std::string_view dep : file.imports) w.Bytes(fd::kFileDependency, dep);
  for (const RecordInfo* r : file.records) w.Message(fd::kFileMessageType, Message(*r));
  for (const EnumInfo* e : file.enums) w.Message(fd::kFileEnumType, Enum(*e));
  for (const ExtensionInfo& ext : file.extensions) {
    w.Message(fd::kFileExtension, Field(ext.field, ext.extendee));
  }
  ProtoWriter opts = FileOptions(file);
  if (!opts.empty()) w.Message(fd::kFileOptions, opts);
  w.Bytes(fd::kFileSyntax, "proto3");
  const std::string& bytes = w.bytes();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Gzip(std::span<const uint8_t> data) {
  z_stream zs{};
  // Adding 16 to the window bits selects the gzip wrapper in place of zlib's own.
  int rc = deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  AMBREL_CHECK(rc == Z_OK, "zlib deflateInit2 failed");
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can take the
  // input and end the stream; the buffer is cut to the bytes produced afterwards.
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  rc = deflate(&zs, Z_FINISH);
  AMBREL_CHECK(rc == Z_STREAM_END, "zlib deflate did not finish within its bound");
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

Result<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> data, size_t max_size) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return errors::New("gunzip: cannot initialise zlib");
  std::vector<uint8_t> out;
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    // The output has reached the limit with the stream still open; rc stays Z_OK, so the result is
    // refused below. A max_size of 0 refuses any input.
    if (out.size() >= max_size) break;
    const size_t old = out.size();
    // Doubles the buffer from 4096 bytes on, capped at the limit: with max_size 4999 and enough
    // output, the chunks are 4096 and then 903.
    const size_t chunk = std::min<size_t>(std::max<size_t>(old, 4096), max_size - old);
    out.resize(old + chunk);
    zs.next_out = out.data() + old;
    zs.avail_out = static_cast<uInt>(chunk);
    rc = inflate(&zs, Z_NO_FLUSH);
    // Drops the unfilled tail, so size() is the count produced and the next chunk continues right
    // behind it.
    out.resize(old + chunk - zs.avail_out);
  }
  // Truncated input ends the loop with an error code once inflate can make no progress; bytes left
  // behind a finished stream show as avail_in above 0.
  const bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!complete) return errors::New("gunzip: not one complete gzip stream within the size limit");
  return out;
}

}  // namespace ambrel::protort
