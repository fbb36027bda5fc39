/*
 * Checks error values by identity, by deep comparison, and through wrapping, combining, typed
 * lookup and printing, then covers Result and AMBREL_CHECK. A node kind local to the tests carries
 * a count next to an inner error, and one sentinel gives them an error whose identity holds across
 * calls. Apart from that sentinel the tests share no state, so they can run alone or in any order.
 */
#include "platform/errors/error.h"

#include <gtest/gtest.h>

#include "platform/errors/check.h"

namespace ambrel::errors {
namespace {

// The static is built on the first call and returned by reference, so later calls give the same
// identity. Calling New each time would give errors that compare unequal.
const Error& ErrSentinel() {
  static const Error err = New("sentinel");
  return err;
}

// A domain kind that hides its inner error, like the partial scrape error.
class CountedNode final : public Node {
 public:
  // The base is initialized before the members, so message() reads `inner` before it is moved into
  // inner_.
  CountedNode(Error inner, int count)
      : Node(inner.message()), inner_(std::move(inner)), count_(count) {}
  bool SameFields(const Node& other) const override {
    // The downcast is unchecked, so `other` must already be known to be a CountedNode. Inner
    // errors are compared with DeepEqual because two separately built New("x") values differ under
    // ==.
    const auto& o = static_cast<const CountedNode&>(other);
    return count_ == o.count_ && DeepEqual(inner_, o.inner_);
  }
  int count() const { return count_; }

 private:
  Error inner_;
  int count_;
};

Error Counted(Error inner, int count) {
  return Error(std::make_shared<CountedNode>(std::move(inner), count));
}

TEST(ErrorTest, SuccessAndIdentity) {
  Error ok;
  EXPECT_FALSE(ok);
  EXPECT_EQ(ok.message(), "");
  EXPECT_EQ(ok, Error());

  Error a = New("boom");
  Error b = New("boom");
  EXPECT_TRUE(a);
  EXPECT_EQ(a.message(), "boom");
  EXPECT_EQ(a, a);
  EXPECT_NE(a, b) << "equal texts are distinct values";
  EXPECT_TRUE(DeepEqual(a, b));
  EXPECT_EQ(ErrSentinel(), ErrSentinel());
  EXPECT_EQ(ErrUnexpectedEOF().message(), "unexpected EOF");
}

TEST(ErrorTest, WrapKeepsCauseReachable) {
  // The prefix is used as written, so the ": " separator belongs to the argument. Wrap instead
  // takes the complete new text and adds nothing from the cause.
  Error wrapped = Wrapf("failed to load TLS config: ", ErrSentinel());
  EXPECT_EQ(wrapped.message(), "failed to load TLS config: sentinel");
  EXPECT_NE(wrapped, ErrSentinel());
  EXPECT_TRUE(Is(wrapped, ErrSentinel()));
  EXPECT_TRUE(Is(Wrap("outer", wrapped), ErrSentinel()));
  // Is matches by identity: an equal text alone is not enough.
  EXPECT_FALSE(Is(wrapped, New("sentinel")));
  EXPECT_FALSE(Is(Error(), ErrSentinel()));
  EXPECT_TRUE(Is(Error(), Error()));
  EXPECT_EQ(Wrap("no cause", Error()).message(), "no cause");
}

TEST(ErrorTest, CombineRules) {
  Error a = New("a"), b = New("b"), c = New("c");
  struct Case {
    const char* name;
    std::vector<Error> in;
    std::string message;
    size_t members;  // 0: success, 1: the member itself
  };
  const Case cases[] = {
      {"none", {}, "", 0},
      {"only absent", {Error(), Error()}, "", 0},
      {"one", {Error(), a}, "a", 1},
      {"two", {a, b}, "a; b", 2},
      {"flattened", {Combine({a, b}), c}, "a; b; c", 3},
      {"nested right", {a, Combine({b, Error(), c})}, "a; b; c", 3},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Error got = Combine(std::span<const Error>(tc.in));
    EXPECT_EQ(got.message(), tc.message);
    if (tc.members == 0) {
      EXPECT_FALSE(got);
    } else if (tc.members == 1) {
      // This compares with `a` directly, so a new row with one member must use `a` as that member.
      EXPECT_EQ(got, a);
    } else {
      const auto* node = KindOf<CombinedNode>(got);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->members().size(), tc.members);
      // No member may itself be a combination: {a, Combine({b, Error(), c})} gives three members,
      // not two.
      for (const Error& m : node->members()) EXPECT_EQ(KindOf<CombinedNode>(m), nullptr);
    }
  }
  // The search goes into a member and then on to that member's cause.
  EXPECT_TRUE(Is(Combine({a, Wrapf("x: ", ErrSentinel())}), ErrSentinel()));
  EXPECT_EQ(Append(Error(), a), a);
  EXPECT_EQ(Append(a, b).message(), "a; b");
  const Error ab = Combine({a, b});
  EXPECT_EQ(Combine({Error(), ab}), ab) << "one present member is that member itself";
  EXPECT_EQ(Append(Error(), ab), ab);
}

TEST(ErrorTest, AsSearchesCausesAndMembersButNotHiddenInners) {
  Error counted = Counted(New("inner"), 4);
  EXPECT_EQ(counted.message(), "inner");

  // The wrapping temporary dies at the end of this statement, but `counted` still holds the node,
  // so `found` can be used below.
  const CountedNode* found = As<CountedNode>(Wrapf("scrape: ", counted));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->count(), 4);
  EXPECT_NE(As<CountedNode>(Combine({New("x"), counted})), nullptr);
  EXPECT_EQ(As<CountedNode>(New("x")), nullptr);
  EXPECT_EQ(As<CountedNode>(Error()), nullptr);

  EXPECT_EQ(KindOf<CountedNode>(Wrapf("scrape: ", counted)), nullptr) << "own kind only";
  EXPECT_NE(KindOf<CountedNode>(counted), nullptr);

  // A node that hides its inner error offers nothing to Is.
  EXPECT_FALSE(Is(Counted(ErrSentinel(), 1), ErrSentinel()));
}

TEST(ErrorTest, DeepEqual) {
  EXPECT_TRUE(DeepEqual(Error(), Error()));
  // An error with an empty text is still an error, not success.
  EXPECT_FALSE(DeepEqual(Error(), New("")));
  EXPECT_TRUE(DeepEqual(Combine({New("a"), New("b")}), Combine({New("a"), New("b")})));
  EXPECT_FALSE(DeepEqual(Combine({New("a"), New("b")}), New("a; b"))) << "kinds differ";
  EXPECT_TRUE(DeepEqual(Counted(New("x"), 1), Counted(New("x"), 1)));
  EXPECT_FALSE(DeepEqual(Counted(New("x"), 1), Counted(New("x"), 2)));
  // Both sides read "p: x", so only the causes, x and y, tell them apart.
  EXPECT_FALSE(DeepEqual(Wrapf("p: ", New("x")), Wrap("p: x", New("y"))));
}

TEST(ErrorTest, Printer) {
  EXPECT_EQ(testing::PrintToString(Error()), "<nil>");
  EXPECT_EQ(testing::PrintToString(New("boom")), "plain error \"boom\"");
}

TEST(ResultTest, StructuredBindings) {
  // The explicit return type lets one branch return an Error and the other an int; deduction would
  // fail on two different types.
  auto parse = [](bool ok) -> Result<int> {
    if (!ok) return New("bad");
    return 42;
  };
  auto [v, err] = parse(true);
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(err);
  auto [v2, err2] = parse(false);
  EXPECT_EQ(v2, 0);
  EXPECT_EQ(err2.message(), "bad");
  // Value and error may both be set, so a caller can receive partial data along with the reason it
  // is incomplete.
  Result<std::string> both{"partial", New("partial failure")};
  EXPECT_EQ(both.value, "partial");
  EXPECT_TRUE(both.err);
}

TEST(CheckDeathTest, AbortsWithMessage) {
  // The statement runs in a child process whose stderr must match the pattern; the ".*" allows for
  // text between the prefix and the message.
  EXPECT_DEATH(AMBREL_CHECK(1 + 1 == 3, "arithmetic is broken"),
               "check failed: .*arithmetic is broken");
  AMBREL_CHECK(true, "never printed");
}

}  // namespace
}  // namespace ambrel::errors
