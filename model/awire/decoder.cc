#include "model/awire/decoder_internal.h"

namespace ambrel::awire::internal {

Error ReadNested(Context& ctx, json::Reader& r, ObjectFn object, void* record) {
  const size_t bottom = ctx.frames.size();
  const auto push = [&](ObjectFn fn, void* rec) {
    r.BeginObject();
    ctx.frames.push_back(Frame{fn, rec, ObjectState{ctx.pending.size()}});
  };
  push(object, record);
  Error outcome;
  for (;;) {
    Frame& f = ctx.frames.back();
    Next next = f.object(ctx, r, f, std::move(outcome));
    if (next.push != nullptr) {
      push(next.push, next.record);
      outcome = Error();
      continue;
    }
    ctx.frames.pop_back();
    if (ctx.frames.size() == bottom) return std::move(next.err);
    outcome = std::move(next.err);
  }
}

void Settle(Context& ctx, ObjectState& st, uint32_t slot, Phase phase, uint32_t order, Error err) {
  const uint64_t bit = uint64_t{1} << slot;
  if ((st.failed & bit) == 0) {
    if (!err) return;
    ctx.pending.push_back(Pending{slot, phase, order, std::move(err)});
    st.failed |= bit;
    return;
  }
  for (size_t i = st.base; i < ctx.pending.size(); ++i) {
    Pending& p = ctx.pending[i];
    if (p.slot != slot) continue;
    if (err) {
      p.order = order;
      p.err = std::move(err);
    } else {
      p = std::move(ctx.pending.back());
      ctx.pending.pop_back();
      st.failed &= ~bit;
    }
    return;
  }
}

Error Conclude(Context& ctx, const ObjectState& st) {
  size_t first = st.base;
  for (size_t i = st.base + 1; i < ctx.pending.size(); ++i) {
    const Pending& p = ctx.pending[i];
    const Pending& f = ctx.pending[first];
    if (p.phase < f.phase || (p.phase == f.phase && p.order < f.order)) first = i;
  }
  Error err = std::move(ctx.pending[first].err);
  ctx.pending.resize(st.base);
  return err;
}

}  // namespace ambrel::awire::internal
