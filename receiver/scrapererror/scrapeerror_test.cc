/*
 * Checks how recorded errors combine into one and how a partial error is recognised. The table
 * test fills a fresh accumulator per case and compares text, partiality and count; the other two
 * pin down the nesting of a lone partial error and the difference between finding one by its own
 * kind and finding it through wrappers.
 */
#include "receiver/scrapererror/scrapeerror.h"

#include <gtest/gtest.h>

#include <functional>

namespace ambrel::scrapererror {
namespace {

TEST(ScrapeErrorsTest, Combine) {
  const Error x = errors::New("x"), y = errors::New("y"), z = errors::New("z");
  struct Case {
    const char* name;
    std::function<void(ScrapeErrors&)> fill;
    std::string message;
    bool partial;
    int64_t failed;  // when partial
  };
  // In the mixed case the counts 3 and 2 add up to 5 and the plain error adds nothing. A partial
  // error recorded with `Add` still makes the result partial, but its own 4 is not counted, so the
  // result says 0.
  const Case cases[] = {
      {"empty", [](ScrapeErrors&) {}, "", false, 0},
      {"plain only", [&](ScrapeErrors& s) { s.Add(errors::New("a")), s.Add(errors::New("b")); },
       "a; b", false, 0},
      {"mixed", [&](ScrapeErrors& s) { s.AddPartial(3, x), s.Add(y), s.AddPartial(2, z); },
       "x; y; z", true, 5},
      {"single partial", [&](ScrapeErrors& s) { s.AddPartial(0, x); }, "x", true, 0},
      {"partial added plainly counts nothing",
       [&](ScrapeErrors& s) { s.Add(NewPartialScrapeError(x, 4)); }, "x", true, 0},
      {"absent errors skipped", [&](ScrapeErrors& s) { s.Add(Error()), s.Add(y); }, "y", false, 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ScrapeErrors errs;
    tc.fill(errs);
    Error got = errs.Combine();
    EXPECT_EQ(got.message(), tc.message);
    EXPECT_EQ(IsPartialScrapeError(got), tc.partial);
    if (tc.partial) {
      // Looks at the outermost error only, so a plain combination that merely holds a partial
      // member would give null here.
      const auto* p = errors::KindOf<PartialScrapeError>(got);
      ASSERT_NE(p, nullptr) << "the result itself is partial";
      EXPECT_EQ(p->Failed, tc.failed);
    }
    EXPECT_TRUE(errors::DeepEqual(errs.Combine(), got))
        << "Combine leaves the accumulator as it was";
  }
}

// `AddPartial` wraps the error once and `Combine` wraps the result again, so even a lone partial
// error ends up two levels deep.
TEST(ScrapeErrorsTest, SinglePartialNestsAPartial) {
  ScrapeErrors errs;
  const Error x = errors::New("x");
  errs.AddPartial(0, x);
  Error got = errs.Combine();
  const auto* outer = errors::KindOf<PartialScrapeError>(got);
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(errors::DeepEqual(got, NewPartialScrapeError(NewPartialScrapeError(x, 0), 0)));
  // The text and the count are equal here; only the wrapped errors differ.
  EXPECT_FALSE(errors::DeepEqual(got, NewPartialScrapeError(x, 0)));
}

TEST(PartialScrapeErrorTest, Recognition) {
  const Error partial = NewPartialScrapeError(errors::New("inner"), 7);
  const Error wrapped = errors::Wrapf("scrape failed: ", partial);
  const Error combined = errors::Combine({errors::New("plain"), partial});

  EXPECT_FALSE(IsPartialScrapeError(Error()));
  EXPECT_FALSE(IsPartialScrapeError(errors::New("plain")));
  EXPECT_TRUE(IsPartialScrapeError(partial));
  EXPECT_TRUE(IsPartialScrapeError(wrapped));
  EXPECT_TRUE(IsPartialScrapeError(combined));
  // The wrapper is of another kind, so only `As`, which follows the wrapping, reaches the partial
  // error and its 7.
  EXPECT_EQ(errors::KindOf<PartialScrapeError>(wrapped), nullptr);
  EXPECT_EQ(errors::As<PartialScrapeError>(wrapped)->Failed, 7);

  EXPECT_EQ(partial.message(), "inner");
  EXPECT_EQ(NewPartialScrapeError(Error(), 1).message(), "") << "no inner error: empty text";
  EXPECT_FALSE(errors::Is(NewPartialScrapeError(partial, 1), partial)) << "the inner is hidden";
}

}  // namespace
}  // namespace ambrel::scrapererror
