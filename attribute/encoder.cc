#include "attribute/encoder.h"

#include <atomic>

namespace ambrel::attribute {

namespace {

constexpr EncoderID kDefaultEncoderID{1};

// The last identity drawn. Constant-initialised with the default encoder's,
// so no start-up order can hand out 1 twice.
std::atomic<uint64_t> encoderIDCounter{kDefaultEncoderID.value};

}  // namespace

EncoderID NewEncoderID() noexcept { return {encoderIDCounter.fetch_add(1) + 1}; }

EncoderID DefaultEncoderID() noexcept { return kDefaultEncoderID; }

}  // namespace ambrel::attribute
