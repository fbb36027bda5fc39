/*
 * Checks that each shared error accessor returns the same error on repeated calls, which is what
 * lets callers test for it with ==.
 */
#include "component/componenterror/componenterror.h"

#include <gtest/gtest.h>

namespace ambrel::componenterror {
namespace {

TEST(ComponentErrorTest, SharedValuesKeepOneIdentity) {
  struct Case {
    const Error& (*value)();
    const char* text;
  };
  const Case cases[] = {
      {ErrNilNextConsumer, "nil nextConsumer"},
      {ErrDataTypeIsNotSupported, "telemetry type is not supported"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(tc.value().message(), tc.text);
    EXPECT_EQ(tc.value(), tc.value());
    // A separately made error with equal text differs under == and matches only under DeepEqual,
    // which looks at content.
    Error same_text = errors::New(tc.text);
    EXPECT_FALSE(tc.value() == same_text) << "compared by identity, not by text";
    EXPECT_TRUE(errors::DeepEqual(tc.value(), same_text));
  }
  EXPECT_FALSE(ErrNilNextConsumer() == ErrDataTypeIsNotSupported());
}

}  // namespace
}  // namespace ambrel::componenterror
