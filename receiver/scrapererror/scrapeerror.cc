/*
 * Wraps errors together with a count of missed items, and folds the errors recorded during a
 * scrape into one, which is partial as soon as one recorded error is.
 */
#include "receiver/scrapererror/scrapeerror.h"

#include <limits>

namespace ambrel::scrapererror {

// The base is initialised first and `err_` last, so the text is read before `err` is moved from.
PartialScrapeError::PartialScrapeError(Error err, int64_t failed)
    : Node(err.message()), Failed(failed), err_(std::move(err)) {}

// The cast is unchecked: `other` must be a `PartialScrapeError`.
bool PartialScrapeError::SameFields(const Node& other) const {
  const auto& o = static_cast<const PartialScrapeError&>(other);
  return Failed == o.Failed && errors::DeepEqual(err_, o.err_);
}

Error NewPartialScrapeError(Error err, int64_t failed) {
  return Error(std::make_shared<PartialScrapeError>(std::move(err), failed));
}

bool IsPartialScrapeError(const Error& err) {
  return errors::As<PartialScrapeError>(err) != nullptr;
}

void ScrapeErrors::AddPartial(int64_t failed, Error err) {
  errs_.push_back(NewPartialScrapeError(std::move(err), failed));
  // Saturate instead of overflowing: the count is a report, not an index.
  if (__builtin_add_overflow(failedScrapeCount_, failed, &failedScrapeCount_)) {
    // The builtin has already stored the wrapped sum, so it is overwritten; a sum overflows only
    // in the direction of `failed`'s sign.
    failedScrapeCount_ =
        failed > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
}

void ScrapeErrors::Add(Error err) { errs_.push_back(std::move(err)); }

Error ScrapeErrors::Combine() const {
  bool partial = false;
  for (const Error& e : errs_) partial = partial || IsPartialScrapeError(e);
  Error combined = errors::Combine(errs_);
  if (!partial) return combined;
  return NewPartialScrapeError(std::move(combined), failedScrapeCount_);
}

}  // namespace ambrel::scrapererror
