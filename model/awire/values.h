// The value rules of the JSON mapping for fields that hold no record: each
// function reads exactly one JSON value from the reader (also when it fails,
// so that reading can go on after it) into `dst`, and gives an error when the
// value does not fit. JSON null sets `dst` to its zero value.
//
//   bool      true or false
//   integers  a number written as an integer (no fraction, no exponent) in the
//             range of the C++ type, bare or with its text in quotes; never
//             read through a floating type, so every digit counts
//   floats    a number, bare or in quotes, or exactly "NaN", "Infinity",
//             "-Infinity"; a magnitude too large for the type is out of
//             range, one too small reads as zero
//   enums     the text between the quotes, byte for byte, naming a value of
//             the enumeration; or a bare integer in the int32 range, kept as
//             it is also when it names no value
//   string    a string, escapes decoded (other bytes pass as they are)
//   bytes     a string of padded standard base64, or an array of integers
//             0..255, one per byte; null gives a null list
//
// Integer texts inside quotes are taken as written, without unescaping, and
// must be exactly a JSON integer.
#ifndef AMBREL_MODEL_AWIRE_VALUES_H_
#define AMBREL_MODEL_AWIRE_VALUES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "model/awire/type_error.h"
#include "platform/errors/error.h"
#include "platform/json/reader.h"
#include "platform/protort/slice.h"

namespace ambrel::awire::internal {

Error DecodeBool(json::Reader& r, bool& dst, const FieldRef& at);
// For int32_t, int64_t, uint32_t and uint64_t.
template <class T>
Error DecodeInt(json::Reader& r, T& dst, const FieldRef& at);
// For float and double.
template <class T>
Error DecodeFloat(json::Reader& r, T& dst, const FieldRef& at);
Error DecodeString(json::Reader& r, std::string& dst, const FieldRef& at);
// `scratch` is working storage of the caller's.
Error DecodeBytes(json::Reader& r, protort::Slice<uint8_t>& dst, std::string& scratch,
                  const FieldRef& at);
// The enumeration is the field's (at.field->enumeration()).
Error DecodeEnum(json::Reader& r, int32_t& dst, const FieldRef& at);

// A bare integer of the integer rule: -?(0|[1-9][0-9]*).
bool IsIntegerText(std::string_view s) noexcept;

// Reads the elements of the array that comes next, each with `read_element`
// (which reads one and gives its error); after the first failure the other
// elements are skipped. Gives the first failure.
template <class F>
Error ReadElements(json::Reader& r, F&& read_element) {
  Error err;
  r.BeginArray();
  while (r.NextElement()) {
    if (err) {
      r.Skip();
    } else {
      err = read_element();
    }
  }
  return err;
}

}  // namespace ambrel::awire::internal

#endif  // AMBREL_MODEL_AWIRE_VALUES_H_
