/*
 * Keeps the failures of nested objects on one shared vector used as a stack: an object's entries
 * start at its `base`. Settle updates a slot's entry while keys are read, and Conclude picks one
 * and pops the rest at the object's end.
 */
#include "model/awire/decoder_internal.h"

namespace ambrel::awire::internal {

bool Settle(Context& ctx, size_t base, uint32_t slot, Phase phase, uint32_t order, Error&& err,
            bool failed) {
  if (!failed) {
    if (!err) return false;
    ctx.pending.push_back(Pending{slot, phase, order, std::move(err)});
    return true;
  }
  for (size_t i = base; i < ctx.pending.size(); ++i) {
    Pending& p = ctx.pending[i];
    if (p.slot != slot) continue;
    if (err) {
      p.order = order;
      p.err = std::move(err);
      return true;
    }
    // The last entry fills the gap; vector order is free because Conclude compares phase and
    // order.
    p = std::move(ctx.pending.back());
    ctx.pending.pop_back();
    return false;
  }
  return false;
}

// Needs at least one entry at or above `base`.
Error Conclude(Context& ctx, size_t base) {
  size_t first = base;
  for (size_t i = base + 1; i < ctx.pending.size(); ++i) {
    const Pending& p = ctx.pending[i];
    const Pending& f = ctx.pending[first];
    if (p.phase < f.phase || (p.phase == f.phase && p.order < f.order)) first = i;
  }
  Error err = std::move(ctx.pending[first].err);
  ctx.pending.resize(base);
  return err;
}

Error NestingTooDeep(json::Reader& r) {
  r.Skip();
  return protort::codec::ErrNestingTooDeep();
}

void SkipElements(json::Reader& r) {
  while (r.NextElement()) r.Skip();
}

int NameMatch(std::string_view key, const protort::FieldInfo& info) {
  if (key == info.json_name) return 2;
  return key == info.name ? 1 : 0;
}

}  // namespace ambrel::awire::internal
