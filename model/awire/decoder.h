// The decoder of the protocol's JSON mapping, generic over the typed field
// tables: every record type gets code of its own, and a new document type
// needs no decoder code at all.
//
//   proto::metrics::v1::MetricsData md;
//   if (Error err = awire::JSONDecoder{}.Unmarshal(bytes, md)) ...
//
// What is read. The first JSON value of the input, after white space;
// whatever follows it is never looked at. An empty or blank input fails with
// json::ErrEOF(), an input that ends inside the value with
// errors::ErrUnexpectedEOF(), bad syntax with a json::SyntaxError; nesting
// deeper than json::kMaxDepth is a syntax error too.
//
// How deep records nest. The binary reader's bound holds here too, counted
// the same way (platform/protort/nesting.h): a record that would lie more than
// codec::kMaxDecodeDepth levels below the document's record, counting the
// embedded records that it always holds, fails with codec::ErrNestingTooDeep()
// as the failure of the value that gives it (an object or null alike). So
// both readers accept exactly the same trees, and every tree read here can be
// written and read back by the binary reader.
//
// Record rules. A record is read from an object, or from null, which leaves it
// at its zero value; any other value is a TypeError.
//   1. A key that occurs twice keeps its last value. Keys are matched exactly
//      (escapes decoded, case kept).
//   2. A field is found under its schema name ("time_unix_nano") or its JSON
//      name ("timeUnixNano"); when both are present the value under the JSON
//      name is used and the other is not read.
//   3. A one-of is found under its own name ("value", "data"): null there is
//      accepted and does nothing, any other value is a TypeError.
//   4. A one-of member is found by its schema or JSON name, the JSON name
//      winning as in 2. A member found replaces the member held before; when
//      one object names several members of one one-of, the member whose key
//      comes last in the object is kept. A member read from null is still
//      set, to its zero value.
//   5. A key that names nothing is "unknown field %q in %v" (unless
//      allow_unknown_fields), %v being the record's name ("v1.MetricsData").
// Values follow the rules of values.h, and these for records and lists:
//   embedded record   an object, or null for the zero record
//   list of records   an array; a null element gives an empty record, never a
//                     missing one (every list entry is a record)
//   record member     an object, or null: the member then holds an empty record
//   list              an array, read element by element by the element's rule;
//                     null gives a null (empty) list
//   identifier        what the identifier's own UnmarshalJSON accepts, given
//                     the raw value; null is "invalid length for ID"
//
// Which failure is reported. A failure does not stop the reading: every value
// is read (a later duplicate can still replace it), and the failure given is
// the first in this order: the fields' values in declaration order (a one-of's
// name at the one-of's place), each failure within a value found depth first;
// then the one-of members, in the order of their keys in the object; then the
// first unknown key in the object. So a bad value is reported before an
// unknown key of the same record, whatever their order in the text.
//
// Safety: the input is validated first, so the decoder never reads outside
// it; a nested record is read by a recursive call, so the C++ stack grows with
// the records' nesting, which the bound above limits (a level takes a few
// hundred bytes), while JSON values that are skipped are read without
// recursion, to json::kMaxDepth; nothing is allocated beyond what the input
// holds. The inlining attributes in decoder_internal.h shape each level's
// frames (about 22 KiB of stack on the deepest tree accepted, 36 KiB without
// them), which keeps the reader inside the 64 KiB thread stack that the
// nesting test (nesting_test.cc) reads the deepest trees on.
#ifndef AMBREL_MODEL_AWIRE_DECODER_H_
#define AMBREL_MODEL_AWIRE_DECODER_H_

#include <string_view>

#include "model/awire/decoder_internal.h"
#include "platform/errors/error.h"
#include "platform/json/reader.h"
#include "platform/json/validate.h"
#include "platform/protort/fields.h"

namespace ambrel::awire {

// The decoder's settings. The zero value refuses fields that a record does
// not define. A decoder holds no state between calls and may be shared.
struct JSONDecoder {
  // Skips keys that name nothing instead of failing.
  bool allow_unknown_fields = false;

  // Resets `out`, then reads the document into it by the rules above. On
  // failure `out` holds part of the document and is meant to be dropped.
  template <protort::Record R>
  Error Unmarshal(std::string_view input, R& out) const;
};

template <protort::Record R>
Error JSONDecoder::Unmarshal(std::string_view input, R& out) const {
  out.Reset();
  auto [end, err] = json::Validate(input);
  if (err) return err;
  json::Reader r(input.substr(0, end));
  internal::Context ctx;
  ctx.allow_unknown = allow_unknown_fields;
  return internal::DecodeRecord(ctx, r, out, internal::FieldRef{&R::ProtoInfo});
}

}  // namespace ambrel::awire

#endif  // AMBREL_MODEL_AWIRE_DECODER_H_
