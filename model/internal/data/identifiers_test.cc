/*
 * Pins the hex, JSON and binary forms of SpanID and TraceID, and what an identifier holds after a
 * failed read. The two ways of reading differ there: UnmarshalJSON clears the identifier before
 * decoding, so a failure loses the old value, while Unmarshal checks the length first and leaves
 * the old value alone. The tests share only a constant, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/internal/data/bytesid.h"
#include "model/internal/data/spanid.h"
#include "model/internal/data/traceid.h"

namespace ambrel::data {
namespace {

// Eight different bytes, so that a swapped or dropped byte shows in each form.
constexpr std::array<uint8_t, 8> kSpanBytes = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(IdentifierTest, HexString) {
  EXPECT_EQ(SpanID().HexString(), "") << "empty identifiers give the empty text, not zeros";
  EXPECT_EQ(TraceID().HexString(), "");
  EXPECT_EQ(SpanID(kSpanBytes).HexString(), "0102030405060708");
  // Zero bytes inside a set identifier are still written, as "00"; only all zeros give the empty
  // text.
  EXPECT_EQ(SpanID({0xab, 0, 0, 0, 0, 0, 0, 0xff}).HexString(), "ab000000000000ff");
  EXPECT_EQ(TraceID({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}).HexString(),
            "0102030405060708090a0b0c0d0e0f10");
}

TEST(IdentifierTest, EqualityAndSize) {
  SpanID a(kSpanBytes);
  std::array<uint8_t, 8> other = kSpanBytes;
  // Only the last byte differs, so a comparison that stopped early would fail here.
  other[7] = 9;
  EXPECT_FALSE(a.Equal(SpanID(other)));
  EXPECT_TRUE(a.Equal(SpanID(kSpanBytes)));
  EXPECT_EQ(a, SpanID(kSpanBytes));
  EXPECT_TRUE(SpanID().IsEmpty());
  EXPECT_FALSE(a.IsEmpty());
  EXPECT_EQ(SpanID().Size(), 0);
  EXPECT_EQ(a.Size(), 8);
  EXPECT_EQ(TraceID().Size(), 0);
  // One nonzero byte is enough for the full size; the other 15 are zero-filled.
  EXPECT_EQ(TraceID({1}).Size(), 16);
  EXPECT_EQ(a.Bytes(), kSpanBytes);
}

struct JSONCase {
  std::string input;
  std::string error;  // empty: success; else the expected text (a prefix when it ends in '*')
  // The bytes the identifier must hold after the call, checked for failures as well as successes.
  std::array<uint8_t, 8> left;
};

TEST(IdentifierTest, SpanIDFromJSON) {
  // The length check counts characters, not digits: null has 4, and 4 / 2 = 2 is not 8, while the
  // escaped text has 16, passes, and fails at its backslash. With 17 characters the first eight
  // pairs are decoded before the fault is found, so all of kSpanBytes stays.
  const JSONCase cases[] = {
      {R"("")", "", {}},
      {R"("0102030405060708")", "", kSpanBytes},
      {R"("ABCDEF0102030405")", "", {0xab, 0xcd, 0xef, 1, 2, 3, 4, 5}},
      {R"("abcdef0102030405")", "", {0xab, 0xcd, 0xef, 1, 2, 3, 4, 5}},
      {"1234567890123456", "", {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56}},
      {"null", "invalid length for ID", {}},
      {R"("010203")", "invalid length for ID", {}},
      {R"("0102030405060708090a")", "invalid length for ID", {}},
      {"\"", "invalid length for ID", {}},
      {R"("01020304050607081")",
       "cannot unmarshal ID from string '01020304050607081': odd length hex string", kSpanBytes},
      {R"("0102030405060708g")",
       "cannot unmarshal ID from string '0102030405060708g': invalid byte: *", kSpanBytes},
      {R"("01020304zz060708")",
       "cannot unmarshal ID from string '01020304zz060708': invalid byte: U+007A *",
       {1, 2, 3, 4, 0, 0, 0, 0}},
      {R"("\u00301020304050")",
       "cannot unmarshal ID from string '\\u00301020304050': invalid byte: U+005C *",
       {}},
  };
  for (const JSONCase& c : cases) {
    SCOPED_TRACE(c.input);
    // Starts from nonzero bytes, so the zeros expected in `left` prove that the old value was
    // cleared.
    SpanID id(std::array<uint8_t, 8>{9, 9, 9, 9, 9, 9, 9, 9});
    Error err = id.UnmarshalJSON(c.input);
    if (c.error.empty()) {
      EXPECT_FALSE(err) << err.message();
    } else if (c.error.back() == '*') {
      EXPECT_EQ(err.message().substr(0, c.error.size() - 1), c.error.substr(0, c.error.size() - 1))
          << err.message();
    } else {
      EXPECT_EQ(err.message(), c.error);
    }
    EXPECT_EQ(id.Bytes(), c.left);
  }
}

TEST(IdentifierTest, DecodeFaultKeepsTheHexErrorAsCause) {
  SpanID id;
  Error err = id.UnmarshalJSON(R"("01020304050607081")");
  ASSERT_TRUE(err);
  const auto* wrapped = errors::KindOf<errors::WrappedNode>(err);
  ASSERT_NE(wrapped, nullptr);
  // The cause is the bare hex error, without the text about the ID that the outer message puts
  // before it.
  EXPECT_EQ(wrapped->cause().message(), "odd length hex string");
}

TEST(IdentifierTest, JSONRoundTrip) {
  EXPECT_EQ(TraceID().MarshalJSON().value, R"("")");
  // No bytes give two quotes with nothing between; an empty TraceID gets the same text from its
  // own check, without which it would be 32 zeros.
  EXPECT_EQ(marshalJSON({}).value, R"("")");
  EXPECT_EQ(SpanID(kSpanBytes).MarshalJSON().value, R"("0102030405060708")");

  TraceID t;
  EXPECT_FALSE(t.UnmarshalJSON(R"("")"));
  EXPECT_TRUE(t.IsEmpty());
  TraceID full({0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xee});
  auto [json, err] = full.MarshalJSON();
  EXPECT_FALSE(err);
  EXPECT_EQ(json, R"("ff0102030405060708090a0b0c0d0eee")");
  EXPECT_FALSE(t.UnmarshalJSON(json));
  EXPECT_EQ(t, full);
  // 16 digits make 8 bytes, enough for a SpanID but half a TraceID.
  EXPECT_EQ(t.UnmarshalJSON(R"("0102030405060708")").message(), "invalid length for ID");
  EXPECT_TRUE(t.IsEmpty()) << "the identifier is cleared first";
}

TEST(IdentifierTest, BinaryForm) {
  SpanID id(kSpanBytes);
  EXPECT_FALSE(id.Unmarshal({}));
  EXPECT_TRUE(id.IsEmpty()) << "no bytes clear the identifier";

  id = SpanID(kSpanBytes);
  const std::vector<uint8_t> seven(7, 0xaa);
  EXPECT_EQ(id.Unmarshal(seven), errInvalidSpanIDSize());
  EXPECT_EQ(errInvalidSpanIDSize().message(), "invalid length for SpanID");
  EXPECT_EQ(id.Bytes(), kSpanBytes) << "a wrong length leaves the identifier unchanged";
  // The same eight bytes fit a SpanID here and are refused by a TraceID below.
  const std::vector<uint8_t> eight(8, 0xaa);
  EXPECT_FALSE(id.Unmarshal(eight));
  EXPECT_EQ(id.HexString(), "aaaaaaaaaaaaaaaa");

  TraceID trace;
  EXPECT_EQ(trace.Unmarshal(eight), errInvalidTraceIDSize());
  EXPECT_EQ(errInvalidTraceIDSize().message(), "invalid length for TraceID");
  EXPECT_FALSE(trace.Unmarshal(std::vector<uint8_t>(16, 1)));
  EXPECT_EQ(trace.Size(), 16);
}

TEST(IdentifierTest, MarshalTo) {
  // Shorter than any identifier, yet no error: the empty check comes before the length check.
  std::vector<uint8_t> none;
  auto [n0, err0] = SpanID().MarshalTo(none);
  EXPECT_EQ(n0, 0u);
  EXPECT_FALSE(err0) << "an empty identifier writes nothing into any buffer";

  // One byte too short; the filler would show a partial write.
  std::vector<uint8_t> short_buf(7, 0xcc);
  auto [n1, err1] = SpanID(kSpanBytes).MarshalTo(short_buf);
  EXPECT_EQ(n1, 0u);
  EXPECT_EQ(err1.message(), "buffer is too short");
  EXPECT_EQ(short_buf, std::vector<uint8_t>(7, 0xcc)) << "nothing written";

  // Two bytes longer than needed: the count is what was written, not the buffer's size, and the
  // filler after it stays.
  std::vector<uint8_t> buf(10, 0xcc);
  auto [n2, err2] = SpanID(kSpanBytes).MarshalTo(buf);
  EXPECT_FALSE(err2);
  EXPECT_EQ(n2, 8u);
  EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xcc, 0xcc}));
}

}  // namespace
}  // namespace ambrel::data
