/*
 * Exercises a 64-bit word that is read as an integer, a double or raw bits, through constructors,
 * plain and atomic operations, in-place views and the forms that take a kind. Several tests change
 * one number step by step, so an expectation there depends on the lines before it and reordering
 * them changes the expected values. Where bits matter more than value, as with negative zero, the
 * raw word is compared instead of the double. The last two tests use threads: one checks that an
 * atomic addition finishes, the other that concurrent additions are not lost.
 */
#include "metric/number/number.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace ambrel::number {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Names neither the integer nor the float kind, so operations given it take their fall-through
// branch.
constexpr Kind kOther{7};

TEST(Number, ConstructorsKeepTheBits) {
  EXPECT_EQ(NewInt64Number(-1).AsRaw(), ~uint64_t{0});
  // Only the sign bit is set. Comparing doubles would not show it, because -0.0 == 0.0.
  EXPECT_EQ(NewFloat64Number(-0.0).AsRaw(), 0x8000000000000000u);
  EXPECT_EQ(NewNumberFromRaw(42).AsRaw(), 42u);
  EXPECT_EQ(Number().AsRaw(), 0u);
  EXPECT_EQ(NewFloat64Number(2.5).AsFloat64(), 2.5);
  EXPECT_EQ(NewInt64Number(kMin).AsInt64(), kMin);
}

TEST(Number, IntegerAdditionWraps) {
  Number n = Maximum(Int64Kind);
  // The addition is done on the unsigned word, where wrapping is defined; a signed overflow would
  // not be.
  n.AddInt64(1);
  EXPECT_EQ(n, Minimum(Int64Kind));
  n.AddInt64(-1);
  EXPECT_EQ(n.AsInt64(), kMax);

  Number a = Minimum(Int64Kind);
  a.AddInt64Atomic(-1);
  EXPECT_EQ(a.AsInt64(), kMax);
  // INT64_MAX twice is 2^64 - 2, whose word reads as -2 when signed; adding 3 below then carries
  // past zero to 1.
  a.AddNumberAtomic(Int64Kind, NewInt64Number(kMax));
  EXPECT_EQ(a.AsInt64(), -2);
  a.AddRaw(Int64Kind, NewInt64Number(3).AsRaw());
  EXPECT_EQ(a.AsInt64(), 1);
}

TEST(Number, FloatAddition) {
  // The finite operands and sums here are exact in binary, so exact equality is a fair check.
  Number n = NewFloat64Number(1.5);
  n.AddFloat64(1);
  EXPECT_EQ(n.AsFloat64(), 2.5);
  n.AddNumber(Float64Kind, NewFloat64Number(-0.5));
  EXPECT_EQ(n.AsFloat64(), 2.0);
  n.AddFloat64Atomic(0.25);
  EXPECT_EQ(n.AsFloat64(), 2.25);
  n.AddRawAtomic(Float64Kind, NewFloat64Number(0.75).AsRaw());
  EXPECT_EQ(n.AsFloat64(), 3.0);
  n.AddFloat64(kInf);
  EXPECT_EQ(n.AsFloat64(), kInf);
}

TEST(Number, UnknownKindsLeaveTheNumberAlone) {
  Number n = NewInt64Number(5);
  n.AddNumber(kOther, NewInt64Number(1));
  n.AddRaw(kOther, 1);
  n.AddNumberAtomic(kOther, NewInt64Number(1));
  n.AddRawAtomic(kOther, 1);
  EXPECT_EQ(n.AsInt64(), 5);
  EXPECT_EQ(n.CompareNumber(kOther, NewInt64Number(9)), 0);
  EXPECT_EQ(n.CompareRaw(kOther, 9), 0);
  // The word is 5, yet it counts as zero: the comparison with zero goes through CompareNumber,
  // which answers 0 for this kind.
  EXPECT_TRUE(n.IsZero(kOther));
  EXPECT_EQ(n.CoerceToInt64(kOther), 0);
  EXPECT_EQ(n.CoerceToFloat64(kOther), 0.0);
  EXPECT_EQ(n.Emit(kOther), "");
  EXPECT_TRUE(std::isnan(std::get<double>(n.AsInterface(kOther))));
}

TEST(Number, SwapsReturnTheOldValue) {
  Number n = NewInt64Number(3);
  EXPECT_EQ(n.SwapInt64(5), 3);
  EXPECT_EQ(n.AsInt64(), 5);
  EXPECT_EQ(n.SwapInt64Atomic(6), 5);
  EXPECT_EQ(n.SwapRaw(7), 6u);
  EXPECT_EQ(n.SwapRawAtomic(8), 7u);
  EXPECT_EQ(n.SwapNumber(NewInt64Number(9)).AsInt64(), 8);
  // The old word is read as the integer 9 while the new one holds the bits of 0.5, so from here on
  // the number must be read as a double.
  EXPECT_EQ(n.SwapNumberAtomic(NewFloat64Number(0.5)).AsInt64(), 9);
  EXPECT_EQ(n.SwapFloat64(1.5), 0.5);
  EXPECT_EQ(n.SwapFloat64Atomic(2.5), 1.5);
  EXPECT_EQ(n.AsFloat64Atomic(), 2.5);
}

TEST(Number, SetsAndViewsShareTheWord) {
  Number n;
  n.SetInt64(-2);
  EXPECT_EQ(n.AsInt64Atomic(), -2);
  n.SetFloat64Atomic(0.5);
  EXPECT_EQ(n.AsFloat64(), 0.5);
  n.SetRawAtomic(4);
  EXPECT_EQ(n.AsRaw(), 4u);
  n.SetNumber(NewInt64Number(1));
  EXPECT_EQ(n.AsNumberAtomic(), NewInt64Number(1));
  n.SetNumberAtomic(NewInt64Number(2));
  EXPECT_EQ(n.AsRawAtomic(), 2u);

  n.AsFloat64Ptr().StoreAtomic(3.5);
  EXPECT_EQ(n.AsFloat64(), 3.5);
  n.AsInt64Ptr().Store(-9);
  EXPECT_EQ(n.AsInt64(), -9);
  *n.AsRawPtr() = 11;
  EXPECT_EQ(n.AsInt64Ptr().LoadAtomic(), 11);
}

TEST(Number, CompareAndSwapComparesBits) {
  Number n = NewFloat64Number(-0.0);
  EXPECT_TRUE(n.IsZero(Float64Kind));
  // Equal as doubles but not as words: the expected word is 0 and the stored one has its sign bit
  // set, so nothing is written.
  EXPECT_FALSE(n.CompareAndSwapFloat64(0.0, 1.0));
  EXPECT_EQ(n.AsRaw(), 0x8000000000000000u);
  EXPECT_TRUE(n.CompareAndSwapFloat64(-0.0, 1.0));
  EXPECT_EQ(n.AsFloat64(), 1.0);

  Number nan = NewFloat64Number(kNaN);
  // Succeeds because both sides have the same NaN bits; a floating-point comparison would refuse
  // the swap.
  EXPECT_TRUE(nan.CompareAndSwapFloat64(kNaN, 2.0));

  Number i = NewInt64Number(3);
  EXPECT_FALSE(i.CompareAndSwapInt64(4, 5));
  EXPECT_TRUE(i.CompareAndSwapInt64(3, 5));
  EXPECT_TRUE(i.CompareAndSwapNumber(NewInt64Number(5), NewInt64Number(6)));
  EXPECT_TRUE(i.CompareAndSwapRaw(6, 7));
  EXPECT_EQ(i.AsInt64(), 7);
}

TEST(Number, Comparisons) {
  // `compare` is the result against `other`, while the three flags are against the kind's zero.
  // The two can differ: 1.0 against NaN compares as 0 but is still positive.
  const struct {
    Number n;
    Kind kind;
    Number other;
    int compare;
    bool positive, negative, zero;
  } cases[] = {
      {NewInt64Number(-1), Int64Kind, NewInt64Number(0), -1, false, true, false},
      {NewInt64Number(kMax), Int64Kind, NewInt64Number(kMin), 1, true, false, false},
      {NewInt64Number(0), Int64Kind, NewInt64Number(0), 0, false, false, true},
      {NewFloat64Number(1.0), Float64Kind, NewFloat64Number(kNaN), 0, true, false, false},
      {NewFloat64Number(kNaN), Float64Kind, NewFloat64Number(1.0), 0, false, false, true},
      {NewFloat64Number(-0.0), Float64Kind, NewFloat64Number(0.0), 0, false, false, true},
      {NewFloat64Number(-kInf), Float64Kind, NewFloat64Number(-1e308), -1, false, true, false},
      // The word of -1 is a NaN double: the kind decides what is compared.
      {NewInt64Number(-1), Float64Kind, NewFloat64Number(0), 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n.Emit(c.kind));
    EXPECT_EQ(c.n.CompareNumber(c.kind, c.other), c.compare);
    EXPECT_EQ(c.n.CompareRaw(c.kind, c.other.AsRaw()), c.compare);
    EXPECT_EQ(c.n.IsPositive(c.kind), c.positive);
    EXPECT_EQ(c.n.IsNegative(c.kind), c.negative);
    EXPECT_EQ(c.n.IsZero(c.kind), c.zero);
  }
  EXPECT_EQ(NewFloat64Number(1.0).CompareFloat64(kNaN), 0);
  EXPECT_EQ(NewInt64Number(1).CompareInt64(2), -1);
}

TEST(Number, CoerceToInt64) {
  // Each input is held as a double. INT64_MIN is both the true result for -2^63 and the answer for
  // NaN and out-of-range values.
  const struct {
    double f;
    int64_t want;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.0, 0},
      {kNaN, kMin},
      {1e19, kMin},
      {-1e19, kMin},
      {kInf, kMin},
      {9223372036854775807.0, kMin},                 // rounds to 2^63, just outside
      {-9223372036854775808.0, kMin},                // exactly -2^63, inside
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NewFloat64Number(c.f).CoerceToInt64(Float64Kind), c.want) << c.f;
  }
  EXPECT_EQ(NewInt64Number(-7).CoerceToInt64(Int64Kind), -7);
  // INT64_MAX is 2^63 - 1, which needs 63 significant bits; a double has 53, so the nearest one is
  // 2^63.
  EXPECT_EQ(NewInt64Number(kMax).CoerceToFloat64(Int64Kind), 9223372036854775808.0);
  EXPECT_EQ(NewFloat64Number(0.5).CoerceToFloat64(Float64Kind), 0.5);
}

TEST(Number, EmitAndAsInterface) {
  EXPECT_EQ(NewInt64Number(-5).Emit(Int64Kind), "-5");
  EXPECT_EQ(NewFloat64Number(2.5).Emit(Float64Kind), "2.500000");
  // Six digits round the value to zero, but the sign is kept.
  EXPECT_EQ(NewFloat64Number(-1e-7).Emit(Float64Kind), "-0.000000");
  EXPECT_EQ(NewFloat64Number(kInf).Emit(Float64Kind), "+Inf");
  EXPECT_EQ(NewFloat64Number(kNaN).Emit(Float64Kind), "NaN");
  // Variants are equal only if they hold the same alternative, so this checks the type as well as
  // the value.
  EXPECT_EQ(NewInt64Number(-5).AsInterface(Int64Kind),
            (std::variant<int64_t, double>(int64_t{-5})));
  EXPECT_EQ(NewFloat64Number(2.5).AsInterface(Float64Kind), (std::variant<int64_t, double>(2.5)));
}

// An addition to a NaN ends (a NaN never compares equal to itself, which
// must not make the swap retry for ever) and leaves a NaN.
TEST(Number, AtomicFloatAdditionOnNaNEnds) {
  auto n = std::make_shared<Number>(NewFloat64Number(kNaN));
  auto added = std::make_shared<std::promise<void>>();
  std::future<void> done = added->get_future();
  // Detached and owning what it uses, so that an addition that never ends
  // fails the test instead of hanging it.
  std::thread([n, added] {
    n->AddFloat64Atomic(1.0);
    added->set_value();
  }).detach();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "AddFloat64Atomic on a NaN did not return";
  // Reached only after the wait succeeded. Setting the promise happens before that, so this plain
  // read cannot race with the addition.
  EXPECT_TRUE(std::isnan(n->AsFloat64()));
}

TEST(Number, AtomicAdditionsFromManyThreadsLoseNothing) {
  Number ints;
  Number floats;
  {
    // Each jthread joins when the vector is destroyed at the end of this block, so all additions
    // are complete before the totals are read. The numbers are declared outside it because the
    // threads hold references to them.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 10000; ++i) {
          ints.AddInt64Atomic(1);
          // Whole numbers up to 40000 are exact in a double, so rounding cannot hide or imitate a
          // lost addition, whatever the order of the threads.
          floats.AddFloat64Atomic(1.0);
        }
      });
    }
  }
  EXPECT_EQ(ints.AsInt64Atomic(), 40000);
  EXPECT_EQ(floats.AsFloat64Atomic(), 40000.0);
}

}  // namespace
}  // namespace ambrel::number
