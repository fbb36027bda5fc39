// Identities of attribute encoders.
#ifndef AMBREL_ATTRIBUTE_ENCODER_H_
#define AMBREL_ATTRIBUTE_ENCODER_H_

#include <cstdint>

namespace ambrel::attribute {

// The identity of an attribute encoder; equal identities mean the same encoder.
struct EncoderID {
  uint64_t value = 0;
  friend bool operator==(EncoderID, EncoderID) = default;
};

// A new identity, one more than the one drawn before it, from any thread. The
// default encoder holds 1, so the first identity drawn is 2.
EncoderID NewEncoderID() noexcept;

// The identity of the default encoder: 1.
EncoderID DefaultEncoderID() noexcept;

}  // namespace ambrel::attribute

#endif  // AMBREL_ATTRIBUTE_ENCODER_H_
