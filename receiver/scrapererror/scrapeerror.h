// Errors of a scrape: the partial scrape error, which says that a scrape failed
// only in part and how many items it missed, and the accumulator into which a
// scrape drops its errors as it goes.
#ifndef AMBREL_RECEIVER_SCRAPERERROR_SCRAPEERROR_H_
#define AMBREL_RECEIVER_SCRAPERERROR_SCRAPEERROR_H_

#include <cstdint>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::scrapererror {

// A scrape error that kept some data. Its text is exactly the wrapped error's
// text (the empty text when there is none); the wrapped error is not reachable
// through `errors::Is` or `errors::As`: the partial error is recognised by its
// own kind.
class PartialScrapeError final : public errors::Node {
 public:
  PartialScrapeError(Error err, int64_t failed);

  // The number of items (metric points) that the scrape missed.
  const int64_t Failed;

  bool SameFields(const Node& other) const override;
  std::string_view KindName() const noexcept override { return "partial scrape"; }

 private:
  Error err_;
};

// A partial scrape error wrapping `err`, with `failed` missed items.
Error NewPartialScrapeError(Error err, int64_t failed);

// True when `err` is a partial scrape error, wraps one through any number of
// wrapping errors, or is a combined error with a member that is partial by this
// same rule. False for no error.
bool IsPartialScrapeError(const Error& err);

// The errors of one scrape. Collectors share one accumulator by reference; a
// copy collects on its own.
class ScrapeErrors {
 public:
  // Records `err` as a partial error with `failed` missed items.
  void AddPartial(int64_t failed, Error err);

  // Records `err` unchanged.
  void Add(Error err);

  // One error for the whole scrape: the combination of all recorded errors,
  // made partial (with the sum of the `AddPartial` counts) when any of them is
  // partial. Leaves the accumulator unchanged.
  Error Combine() const;

 private:
  std::vector<Error> errs_;
  int64_t failedScrapeCount_ = 0;
};

}  // namespace ambrel::scrapererror

#endif  // AMBREL_RECEIVER_SCRAPERERROR_SCRAPEERROR_H_
