#include "receiver/scraperhelper/controller.h"

#include <atomic>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "component/componenterror/componenterror.h"
#include "model/pdata/metrics.h"
#include "obsreport/receiver.h"
#include "obsreport/scraper.h"
#include "platform/errors/check.h"
#include "platform/logging/logger.h"
#include "receiver/scrapererror/scrapeerror.h"

namespace ambrel::scraperhelper {

namespace {

// Stands for an exception whose own text could not be kept for want of
// memory. Made before any cycle runs (see NewScraperControllerReceiver).
const Error& ErrExceptionWithoutMemory() {
  static const Error err = errors::New("out of memory while reporting an exception");
  return err;
}

// The error that the exception being handled becomes; called only from a
// catch block.
Error ErrorOfException() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      const char* what = e.what();
      // An error text is never empty.
      return errors::New(what != nullptr && *what != '\0' ? what : kExceptionWithoutText);
    } catch (...) {
      return errors::New(kNonStandardException);
    }
  } catch (...) {
    return ErrExceptionWithoutMemory();
  }
}

// Calls `f` and returns its Error or Result; whatever it throws becomes the
// error. Around every call of a scraper or of the next consumer, and around
// steps of the controller's own whose caller must go on.
template <typename F>
std::invoke_result_t<F&> Contained(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return std::invoke_result_t<F&>(ErrorOfException());
  }
}

// Set by FailNextTaskThreadForTesting.
constinit std::atomic<bool> fail_next_task_thread{false};

// A thread that runs `f`; throws `std::system_error` when none can be made.
template <typename F>
std::jthread NewTaskThread(F&& f) {
  if (fail_next_task_thread.exchange(false)) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::jthread(std::forward<F>(f));
}

// What a thread does for a controller, which a `Shutdown` on that thread must
// know: waiting there for the shutdown work would wait for itself.
enum class Role {
  kTask,      // runs the controller's scrape task
  kStart,     // runs the controller's `Start`
  kShutdown,  // does the first `Shutdown`'s work
};

// The roles of the calling thread, innermost first, each for a controller's
// state: a thread may act for several controllers, one inside the other. A
// role is marked for exactly as long as the thread plays it, so unlike a
// thread id it cannot be mistaken for a later thread's.
struct RoleMark {
  const void* state;
  Role role;
  const RoleMark* outer;
};
thread_local const RoleMark* innermost_role = nullptr;

// Marks the calling thread with `role` for `state` for its own lifetime.
class ScopedRole {
 public:
  ScopedRole(const void* state, Role role) : mark_{state, role, innermost_role} {
    innermost_role = &mark_;
  }
  ~ScopedRole() { innermost_role = mark_.outer; }
  ScopedRole(const ScopedRole&) = delete;
  ScopedRole& operator=(const ScopedRole&) = delete;

 private:
  const RoleMark mark_;
};

// Whether the calling thread plays `role` for `state`.
bool Plays(const void* state, Role role) noexcept {
  for (const RoleMark* m = innermost_role; m != nullptr; m = m->outer) {
    if (m->state == state && m->role == role) return true;
  }
  return false;
}

}  // namespace

struct controller::State {
  State(config::ComponentID id, logging::Logger logger,
        std::shared_ptr<consumer::Metrics> nextConsumer, obsreport::Receiver obsrecv,
        component::ReceiverCreateSettings recvSettings)
      : id(std::move(id)),
        logger(std::move(logger)),
        nextConsumer(std::move(nextConsumer)),
        obsrecv(std::move(obsrecv)),
        recvSettings(std::move(recvSettings)) {}

  config::ComponentID id;
  logging::Logger logger;
  std::shared_ptr<consumer::Metrics> nextConsumer;
  std::vector<std::shared_ptr<Scraper>> scrapers;
  obsreport::Receiver obsrecv;
  component::ReceiverCreateSettings recvSettings;

  // Set by a `Shutdown` called from the task: the context that the task
  // shuts the scrapers down with as it ends.
  std::mutex mu;
  std::optional<Context> shutdown_by_task;

  // Set once the first `Shutdown`'s work is done, by whichever thread did it,
  // to the scrapers' combined shutdown error.
  std::promise<Error> shutdown_done;

  // One cycle with a fresh context that a stop request on `stop` cancels.
  // Nothing thrown gets past it: what the cycle's own steps throw (running
  // out of memory, say) is logged, and the next tick tries again.
  void RunCycle(std::stop_token stop) const noexcept {
    try {
      auto [ctx, cancel] = WithCancel(Background());
      std::stop_callback on_stop(std::move(stop), std::move(cancel));
      scrapeMetricsAndReport(std::move(ctx));
    } catch (...) {
      try {
        logger.Error("Error scraping metrics", logging::Error(ErrorOfException()));
      } catch (...) {
      }
    }
  }

  // One cycle: every scraper in order, each under its own observability
  // operation, whose context the next one and the hand-over derive from; then
  // the merged batch goes to the next consumer, also when it is empty.
  void scrapeMetricsAndReport(Context ctx) const {
    pdata::Metrics metrics = pdata::NewMetrics();
    for (const std::shared_ptr<Scraper>& scraper : scrapers) {
      const obsreport::Scraper obs = obsreport::NewScraper(
          {.ReceiverID = id, .Scraper = scraper->ID(), .ReceiverCreateSettings = recvSettings});
      ctx = obs.StartMetricsOp(ctx);
      auto [md, err] = Scrape(*scraper, ctx);
      if (err) {
        logger.Error("Error scraping metrics", logging::Error(err),
                     logging::String("scraper", scraper->ID().String()));
        if (!scrapererror::IsPartialScrapeError(err)) {
          obs.EndMetricsOp(ctx, 0, err);
          continue;
        }
      }
      // A scraper that gave no batch (a root that holds no record) scraped
      // nothing. The count is taken before the move, which empties md.
      const bool has_batch = md.orig != nullptr;
      obs.EndMetricsOp(ctx, has_batch ? md.MetricCount() : 0, err);
      if (has_batch) md.ResourceMetrics().MoveAndAppendTo(metrics.ResourceMetrics());
    }
    const int64_t points = metrics.DataPointCount();
    ctx = obsrecv.StartMetricsOp(ctx);
    const Error err = Contained([&] { return nextConsumer->ConsumeMetrics(ctx, metrics); });
    obsrecv.EndMetricsOp(ctx, "", points, err);
  }

  // The scraper's result; a thrown exception is a plain error without data.
  static Result<pdata::Metrics> Scrape(Scraper& scraper, const Context& ctx) noexcept {
    return Contained([&] { return scraper.Scrape(ctx); });
  }

  // The scraper's shutdown error; a thrown exception is its error.
  static Error ShutdownScraper(Scraper& scraper, const Context& ctx) noexcept {
    return Contained([&] { return scraper.Shutdown(ctx); });
  }

  // Shuts every scraper down in order and combines their errors.
  Error ShutdownScrapers(const Context& ctx) const {
    Error err;
    for (const std::shared_ptr<Scraper>& scraper : scrapers) {
      err = errors::Append(err, ShutdownScraper(*scraper, ctx));
    }
    return err;
  }

  // The first `Shutdown`'s work: shuts every scraper down, logs their error
  // when `log` (nobody waits for it), signals that the shutdown is done and
  // returns that error.
  Error FinishShutdown(const Context& ctx, bool log) noexcept {
    const Error err = Contained([&] { return ShutdownScrapers(ctx); });
    if (err && log) {
      try {
        logger.Error("Error shutting down scrapers", logging::Error(err));
      } catch (...) {
      }
    }
    shutdown_done.set_value(err);
    return err;
  }

  // As the task ends: the scrapers' shutdown that a `Shutdown` from the task
  // left to it.
  void FinishShutdownByTask() noexcept {
    std::optional<Context> ctx;
    {
      std::lock_guard lock(mu);
      ctx.swap(shutdown_by_task);
    }
    if (ctx) static_cast<void>(FinishShutdown(*ctx, /*log=*/true));
  }
};

controller::controller(std::shared_ptr<State> s, std::chrono::nanoseconds collectionInterval)
    : state_(std::move(s)),
      collectionInterval_(collectionInterval),
      shutdown_done_(state_->shutdown_done.get_future().share()) {}

controller::~controller() {
  if (task_.joinable() && Plays(state_.get(), Role::kTask)) {
    // Joining would wait for this very call to return. The task owns what it
    // uses, so it may outlive the controller.
    task_.request_stop();
    task_.detach();
  }
  // Otherwise the task, if any, is stopped and joined by its own destructor.
}

ScraperControllerOption AddScraper(std::shared_ptr<Scraper> scraper) {
  AMBREL_CHECK(scraper != nullptr, "AddScraper needs a scraper");
  return [scraper = std::move(scraper)](controller& c) { c.state_->scrapers.push_back(scraper); };
}

ScraperControllerOption WithTickSource(std::shared_ptr<TickSource> ticks) {
  return [ticks = std::move(ticks)](controller& c) { c.tick_source_ = ticks; };
}

Result<std::shared_ptr<component::MetricsReceiver>> NewScraperControllerReceiver(
    const ScraperControllerSettings& cfg, component::ReceiverCreateSettings set,
    std::shared_ptr<consumer::Metrics> nextConsumer, std::vector<ScraperControllerOption> options) {
  if (nextConsumer == nullptr) return componenterror::ErrNilNextConsumer();
  if (cfg.CollectionInterval < std::chrono::nanoseconds(1)) {
    return errors::New("collection_interval must be a positive duration");
  }
  static_cast<void>(ErrExceptionWithoutMemory());  // made now, while memory is there
  obsreport::Receiver obsrecv =
      obsreport::NewReceiver({.ReceiverID = cfg.ID(), .ReceiverCreateSettings = set});
  logging::Logger logger = set.TelemetrySettings.Logger;
  auto s = std::make_shared<controller::State>(cfg.ID(), std::move(logger), std::move(nextConsumer),
                                               std::move(obsrecv), std::move(set));
  std::shared_ptr<controller> c(new controller(std::move(s), cfg.CollectionInterval));
  for (const ScraperControllerOption& option : options) {
    if (option) option(*c);
  }
  return std::shared_ptr<component::MetricsReceiver>(std::move(c));
}

Error controller::Start(const Context& ctx, component::Host* host) {
  {
    std::lock_guard lock(mu_);
    if (phase_ == Phase::kShutDown) return errors::New("scrape controller already shut down");
    if (phase_ == Phase::kStarted || start_running_) {
      return errors::New("scrape controller already started");
    }
    start_running_ = true;
  }
  const ScopedRole starting(state_.get(), Role::kStart);
  const std::vector<std::shared_ptr<Scraper>>& scrapers = state_->scrapers;
  auto shutdown_came_in = [&] {
    std::lock_guard lock(mu_);
    return phase_ == Phase::kShutDown;
  };
  // Nothing thrown gets past the loop, so that the end below always runs.
  std::size_t started = 0;
  Error err = Contained([&] {
    for (; started < scrapers.size() && !shutdown_came_in(); ++started) {
      Error failed = Contained([&] { return scrapers[started]->Start(ctx, host); });
      if (failed) return failed;
    }
    return Error();
  });
  // Held while the task is made and the controller marked started with the
  // task's stop source, which a `Shutdown` from the new task reads; deciding
  // under it between starting the task and giving way to a `Shutdown` leaves
  // no gap for one to slip through.
  std::unique_lock lock(mu_);
  if (!err && phase_ != Phase::kShutDown) {
    err = Contained([&] {
      // The task owns what it uses, so nothing it reads goes away under it.
      task_ = NewTaskThread([s = state_, given = tick_source_,
                             interval = collectionInterval_](std::stop_token stop) {
        const ScopedRole on_task(s.get(), Role::kTask);
        // The grid starts when the task does.
        std::shared_ptr<TickSource> ticks = given ? given : std::make_shared<GridTicker>(interval);
        while (ticks->WaitForTick(stop)) s->RunCycle(stop);
        s->FinishShutdownByTask();
      });
      return Error();
    });
    if (!err) {
      phase_ = Phase::kStarted;
      stop_ = task_.get_stop_source();
      start_running_ = false;
      return Error();
    }
    err = Contained([&] { return errors::Wrapf("cannot start the scrape task: ", err); });
  }
  if (err) {
    // Nothing stays started: the scrapers started so far go down again, the
    // last first. Still counted as under way, so that a `Shutdown` that comes
    // in meanwhile leaves its work to this call.
    lock.unlock();
    for (std::size_t i = started; i-- > 0;) {
      const Error down = State::ShutdownScraper(*scrapers[i], ctx);
      err = Contained([&] { return errors::Append(err, down); });
    }
    lock.lock();
  }
  if (phase_ != Phase::kShutDown) {
    start_running_ = false;
    return err;
  }
  // A `Shutdown` came in meanwhile and left the scrapers' shutdown to this call.
  AMBREL_CHECK(shutdown_left_to_start_.has_value(), "a Shutdown during Start leaves its context");
  const LeftShutdown left = *shutdown_left_to_start_;
  shutdown_left_to_start_.reset();
  lock.unlock();
  static_cast<void>(state_->FinishShutdown(left.ctx, /*log=*/!left.caller_waits));
  lock.lock();
  start_running_ = false;
  return err ? err : errors::New("scrape controller already shut down");
}

Error controller::Shutdown(const Context& ctx) {
  const bool on_task = Plays(state_.get(), Role::kTask);
  std::unique_lock lock(mu_);
  if (phase_ == Phase::kShutDown) {
    // Waiting here for the first call's work would wait for itself: the work
    // runs on the task, on the `Start` under way or on the first call's thread.
    if (on_task || Plays(state_.get(), Role::kStart) || Plays(state_.get(), Role::kShutdown)) {
      return Error();
    }
    lock.unlock();
    shutdown_done_.wait();
    return Error();
  }
  const bool started = phase_ == Phase::kStarted;
  phase_ = Phase::kShutDown;
  if (on_task) {
    {
      std::lock_guard shutdown_lock(state_->mu);
      state_->shutdown_by_task = ctx;
    }
    stop_.request_stop();
    return Error();
  }
  if (start_running_) {
    // `Start` runs (and no task yet): it gives way and does the work.
    const bool from_start = Plays(state_.get(), Role::kStart);
    shutdown_left_to_start_ = LeftShutdown{ctx, !from_start};
    if (from_start) return Error();
    lock.unlock();
    return shutdown_done_.get();
  }
  const ScopedRole shutting_down(state_.get(), Role::kShutdown);
  if (started) stop_.request_stop();  // also cancels the cycle in progress
  lock.unlock();
  if (started) task_.join();  // that cycle finishes first
  return state_->FinishShutdown(ctx, /*log=*/false);
}

namespace internal {

void FailNextTaskThreadForTesting() noexcept { fail_next_task_thread.store(true); }

}  // namespace internal

}  // namespace ambrel::scraperhelper
