#include "receiver/scraperhelper/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "component/componenterror/componenterror.h"
#include "receiver/scrapererror/scrapeerror.h"
#include "receiver/scraperhelper/controller_test_util.h"

namespace ambrel::scraperhelper {
namespace {

using namespace std::chrono_literals;

// An exception whose text is a null pointer.
struct NullWhat : std::exception {
  const char* what() const noexcept override { return nullptr; }
};

// Blocks until `ctx` is cancelled; false when the guard passed first.
bool WaitUntilCancelled(const Context& ctx) {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  cv.wait_for(lock, ctx.StopToken(), kGuard, [] { return false; });
  return ctx.StopToken().stop_requested();
}

// Waits until a Shutdown has come in while a Start runs on another thread.
// Nothing but a further Start shows that: it fails with "already started"
// before and with "already shut down" after. False when the guard passed.
bool WaitUntilAShutdownCameIn(component::MetricsReceiver& receiver) {
  const auto until = std::chrono::steady_clock::now() + kGuard;
  while (receiver.Start(Background(), nullptr).message() != "scrape controller already shut down") {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The error of a Start whose scrape task gets no thread.
std::string TaskStartError() {
  return "cannot start the scrape task: " +
         std::make_error_code(std::errc::resource_unavailable_try_again).message();
}

// The values of `measure` in the rows of `sink`, in order.
std::vector<int64_t> Values(const stats::testing::TestSink& sink, std::string_view measure) {
  std::vector<int64_t> out;
  for (const stats::testing::Row& r : sink.RowsOf(measure)) out.push_back(r.value);
  return out;
}

TEST_F(ControllerTest, CreationChecksConsumerFirstThenInterval) {
  struct Case {
    const char* name;
    bool consumer;
    std::chrono::nanoseconds interval;
    const char* want_err;  // "" for success
  };
  const Case cases[] = {
      {"no consumer and no interval", false, 0ns, "nil nextConsumer"},
      {"a zero interval", true, 0ns, "collection_interval must be a positive duration"},
      {"a negative interval", true, -1s, "collection_interval must be a positive duration"},
      {"one nanosecond", true, 1ns, ""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto [r, err] = NewScraperControllerReceiver(Settings(tc.interval), CreateSettings(),
                                                 tc.consumer ? consumer_ : nullptr);
    EXPECT_EQ(err.message(), tc.want_err);
    EXPECT_EQ(r == nullptr, *tc.want_err != '\0');
  }
  EXPECT_EQ(NewScraperControllerReceiver(Settings(), CreateSettings(), nullptr).err,
            componenterror::ErrNilNextConsumer());
}

TEST_F(ControllerTest, Cycles) {
  const Error partial = scrapererror::NewPartialScrapeError(errors::New("some rows failed"), 2);
  auto batch = [](std::string name, int metrics) {
    return [name, metrics] { return Batch(name, metrics, 3); };
  };
  struct Case {
    const char* name;
    std::vector<ScriptedScraper> scrapers;
    Error consume_err;
    std::vector<std::string> want_resources;
    int64_t want_points;
    std::vector<int64_t> want_scraped, want_errored;
    std::vector<std::string> want_logged;  // "<error>|<scraper>"
  };
  const Case cases[] = {
      {"no scrapers", {}, Error(), {}, 0, {}, {}, {}},
      {"a plain error drops the data",
       {{.name = "s", .batch = batch("a", 2), .err = errors::New("down")}},
       Error(),
       {},
       0,
       {0},
       {0},
       {"down|s"}},
      {"a partial error keeps the data",
       {{.name = "s", .batch = batch("a", 2), .err = partial}},
       Error(),
       {"a"},
       6,
       {2},
       {2},
       {"some rows failed|s"}},
      {"an error wrapping a partial one keeps the data, counted as errored",
       {{.name = "s", .batch = batch("a", 2), .err = errors::Wrapf("scrape: ", partial)}},
       Error(),
       {"a"},
       6,
       {0},
       {2},
       {"scrape: some rows failed|s"}},
      {"two scrapers in order",
       {{.name = "first", .batch = batch("a", 1)}, {.name = "second", .batch = batch("b", 2)}},
       Error(),
       {"a", "b"},
       9,
       {1, 2},
       {0, 0},
       {}},
      {"no batch counts as an empty one",
       {{.name = "none"},
        {.name = "none-partial", .err = partial},
        {.name = "s", .batch = batch("a", 1)}},
       Error(),
       {"a"},
       3,
       {0, 0, 1},
       {0, 2, 0},
       {"some rows failed|none-partial"}},
      {"the consumer's error is only reported",
       {{.name = "s", .batch = batch("a", 1)}},
       errors::New("full"),
       {"a"},
       3,
       {1},
       {0},
       {}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reset();
    consumer_->SetError(tc.consume_err);
    std::vector<std::shared_ptr<Scraper>> scrapers;
    for (const ScriptedScraper& s : tc.scrapers) scrapers.push_back(s.Make());
    auto receiver = NewController(scrapers);

    ASSERT_FALSE(receiver->Start(Background(), nullptr));
    ASSERT_TRUE(ticks_->Tick());
    ASSERT_FALSE(ShutdownWithinGuard(receiver));

    std::vector<RecordingConsumer::Consumed> consumed = consumer_->All();
    ASSERT_EQ(consumed.size(), 1u) << "one hand-over per cycle, also of an empty batch";
    EXPECT_EQ(ResourceNames(consumed[0].md), tc.want_resources);
    EXPECT_EQ(consumed[0].md.DataPointCount(), tc.want_points);
    EXPECT_EQ(Values(*sink_, "scraper/scraped_metric_points"), tc.want_scraped);
    EXPECT_EQ(Values(*sink_, "scraper/errored_metric_points"), tc.want_errored);
    EXPECT_EQ(Values(*sink_, "receiver/accepted_metric_points"),
              std::vector<int64_t>{tc.consume_err ? 0 : tc.want_points});
    EXPECT_EQ(Values(*sink_, "receiver/refused_metric_points"),
              std::vector<int64_t>{tc.consume_err ? tc.want_points : 0});

    std::vector<std::string> logged;
    for (const logging::Entry& e : logs_->All()) {
      EXPECT_EQ(e.level, logging::Level::kError);
      EXPECT_EQ(e.message, "Error scraping metrics");
      ASSERT_EQ(e.fields.size(), 2u);
      EXPECT_EQ(e.fields[0].key, "error");
      EXPECT_EQ(e.fields[1].key, "scraper");
      logged.push_back(e.fields[0].text + "|" + e.fields[1].text);
    }
    EXPECT_EQ(logged, tc.want_logged);
  }
}

TEST_F(ControllerTest, SpansNestAndTagsAccumulate) {
  auto receiver = NewController(
      {ScriptedScraper{.name = "first", .batch = [] { return Batch("a", 1, 1); }}.Make(),
       ScriptedScraper{.name = "second", .err = errors::New("down")}.Make()});
  ASSERT_FALSE(receiver->Start(Background(), nullptr));
  ASSERT_TRUE(ticks_->Tick());
  ASSERT_TRUE(ticks_->Tick());
  ASSERT_FALSE(ShutdownWithinGuard(receiver));

  std::vector<tracetest::SpanRecord> spans = provider_->Spans();
  ASSERT_EQ(spans.size(), 6u);
  for (size_t cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    const tracetest::SpanRecord& first = spans[3 * cycle];
    const tracetest::SpanRecord& second = spans[3 * cycle + 1];
    const tracetest::SpanRecord& recv = spans[3 * cycle + 2];
    EXPECT_EQ(first.name, "scraper/receiver/first/MetricsScraped");
    EXPECT_EQ(second.name, "scraper/receiver/second/MetricsScraped");
    EXPECT_EQ(recv.name, "receiver/receiver/MetricsReceived");
    EXPECT_FALSE(first.parent.IsValid()) << "every cycle starts from a background context";
    EXPECT_TRUE(second.parent.Equal(first.span_context));
    EXPECT_TRUE(recv.parent.Equal(second.span_context));
    EXPECT_EQ(second.status_code, codes::Error);
    EXPECT_EQ(second.status_description, "down");
    for (const auto* s : {&first, &second, &recv}) EXPECT_EQ(s->ends, 1);
  }
  EXPECT_NE(spans[0].span_context.TraceID(), spans[3].span_context.TraceID());

  std::vector<RecordingConsumer::Consumed> consumed = consumer_->All();
  ASSERT_EQ(consumed.size(), 2u);
  EXPECT_TRUE(consumed[0].span.Equal(spans[2].span_context))
      << "the consumer runs in the receiver op";
  std::vector<stats::testing::Row> accepted = sink_->RowsOf("receiver/accepted_metric_points");
  ASSERT_EQ(accepted.size(), 2u);
  const stats::TagMap& tags = accepted[0].tags;
  ASSERT_EQ(tags.Tags().size(), 3u);
  EXPECT_EQ(tags.Tags()[0].key.Name(), "receiver");
  EXPECT_EQ(tags.Tags()[0].value, "receiver");
  EXPECT_EQ(tags.Tags()[1].key.Name(), "scraper");
  EXPECT_EQ(tags.Tags()[1].value, "second") << "the last scraper's tag is still present";
  EXPECT_EQ(tags.Tags()[2].key.Name(), "transport");
  EXPECT_EQ(tags.Tags()[2].value, "");
  EXPECT_EQ(consumed[1].tags, tags);
}

// A failed Start (a scraper's start fails, or the scrape task gets no thread)
// shuts down what it started, the last first, and a later Start begins from
// scratch: no scraper is started twice without a shutdown in between.
// Shutdown shuts every scraper down. Errors that the scrapers throw go the
// same way as those they return.
TEST_F(ControllerTest, AFailedStartLeavesNothingStarted) {
  const std::vector<std::string> names = {"a", "b", "c"};
  constexpr std::size_t kTheTask = 3;  // after the scrapers
  struct Case {
    std::size_t failing;  // the scraper whose first start fails, or kTheTask
    bool restart;         // Start again before Shutdown
    bool throws;          // the scrapers throw their errors
  };
  const Case cases[] = {{0, true, false},         {1, true, false},      {2, true, false},
                        {1, false, false},        {0, true, true},       {1, true, true},
                        {2, true, true},          {1, false, true},      {kTheTask, true, false},
                        {kTheTask, false, false}, {kTheTask, true, true}};
  for (const Case& tc : cases) {
    const std::string failing = tc.failing == kTheTask ? "the task" : names[tc.failing];
    SCOPED_TRACE(failing + (tc.restart ? " fails, then a second Start" : " fails") +
                 (tc.throws ? ", errors thrown" : ""));
    Reset();
    auto events = std::make_shared<EventLog>();
    std::vector<std::shared_ptr<Scraper>> scrapers;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      ScriptedScraper s{.name = name,
                        .shutdown_err = errors::New(name + " stuck"),
                        .throws = tc.throws,
                        .events = events};
      if (i == tc.failing) {
        s.start_err = errors::New(name + " failed");
        s.failing_starts = 1;
      }
      scrapers.push_back(s.Make());
    }
    auto receiver = NewController(scrapers);

    std::string want_err = tc.failing == kTheTask ? TaskStartError() : failing + " failed";
    std::vector<std::string> want;
    for (std::size_t i = 0; i <= tc.failing && i < names.size(); ++i) {
      want.push_back(names[i] + " start");
    }
    for (std::size_t i = tc.failing; i-- > 0;) {
      want.push_back(names[i] + " shutdown");
      want_err += "; " + names[i] + " stuck";
    }
    if (tc.failing == kTheTask) internal::FailNextTaskThreadForTesting();
    EXPECT_EQ(receiver->Start(Background(), nullptr).message(), want_err);
    EXPECT_EQ(events->All(), want);
    EXPECT_EQ(ticks_->Waits(), 0) << "no task runs";

    if (tc.restart) {
      ASSERT_FALSE(receiver->Start(Background(), nullptr));
      ASSERT_TRUE(ticks_->Tick());
      for (const std::string& name : names) want.push_back(name + " start");
      for (const std::string& name : names) want.push_back(name + " scrape");
    }
    EXPECT_EQ(ShutdownWithinGuard(receiver).message(), "a stuck; b stuck; c stuck");
    for (const std::string& name : names) want.push_back(name + " shutdown");
    EXPECT_EQ(events->All(), want);
    EXPECT_EQ(consumer_->All().size(), tc.restart ? 1u : 0u);
  }
}

// Whatever a scraper's Start or Shutdown throws becomes that scraper's error,
// and the others are still shut down.
TEST_F(ControllerTest, WhatAStartOrShutdownThrowsIsThatScrapersError) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    std::string want_err;
  };
  const Case cases[] = {
      {"a standard exception", [] { throw std::logic_error("boom"); }, "boom"},
      {"out of memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"an exception of another type", [] { throw 42; }, kNonStandardException},
      {"an exception with a null text", [] { throw NullWhat(); }, kExceptionWithoutText},
      {"an exception with an empty text", [] { throw std::runtime_error(""); },
       kExceptionWithoutText},
  };
  for (const bool in_start : {true, false}) {
    for (const Case& tc : cases) {
      SCOPED_TRACE(std::string(tc.name) + (in_start ? " from Start" : " from Shutdown"));
      Reset();
      auto events = std::make_shared<EventLog>();
      ScriptedScraper b{.name = "b", .events = events};
      (in_start ? b.on_start : b.on_shutdown) = tc.thrower;
      auto receiver =
          NewController({ScriptedScraper{.name = "a", .events = events}.Make(), b.Make(),
                         ScriptedScraper{.name = "c", .events = events}.Make()});
      if (in_start) {
        EXPECT_EQ(receiver->Start(Background(), nullptr).message(), tc.want_err);
        EXPECT_EQ(events->All(), (std::vector<std::string>{"a start", "b start", "a shutdown"}));
        continue;
      }
      ASSERT_FALSE(receiver->Start(Background(), nullptr));
      EXPECT_EQ(ShutdownWithinGuard(receiver).message(), tc.want_err);
      EXPECT_EQ(events->All(),
                (std::vector<std::string>{"a start", "b start", "c start", "a shutdown",
                                          "b shutdown", "c shutdown"}));
    }
  }
}

// Whatever a scraper or the next consumer throws ends at the cycle: the cycle
// is reported as failed with the exception's text, and the ticks go on.
TEST_F(ControllerTest, AThrowingScraperOrConsumerFailsItsCycleOnly) {
  auto batch_a = [] { return Batch("a", 1, 1); };
  struct Case {
    const char* name;
    std::function<pdata::Metrics()> scrape;  // the first scraper's
    std::function<void()> consume;           // run by the consumer after recording
    std::string want_err;
  };
  const Case cases[] = {
      {"a scraper's standard exception",
       []() -> pdata::Metrics { throw std::runtime_error("boom"); },
       {},
       "boom"},
      {"a scraper out of memory",
       []() -> pdata::Metrics { throw std::bad_alloc(); },
       {},
       std::bad_alloc().what()},
      {"a scraper's exception of another type",
       []() -> pdata::Metrics { throw 42; },
       {},
       kNonStandardException},
      {"a scraper's exception with a null text",
       []() -> pdata::Metrics { throw NullWhat(); },
       {},
       kExceptionWithoutText},
      {"a scraper's exception with an empty text",
       []() -> pdata::Metrics { throw std::invalid_argument(""); },
       {},
       kExceptionWithoutText},
      {"a consumer's standard exception", batch_a, [] { throw std::logic_error("consumer down"); },
       "consumer down"},
      {"a consumer's exception of another type", batch_a, [] { throw "text"; },
       kNonStandardException},
      {"a consumer's exception with an empty text", batch_a, [] { throw std::runtime_error(""); },
       kExceptionWithoutText},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reset();
    const bool consumer_throws = static_cast<bool>(tc.consume);
    consumer_->OnConsume(tc.consume);
    auto receiver = NewController(
        {ScriptedScraper{.name = "thrower", .batch = tc.scrape}.Make(),
         ScriptedScraper{.name = "b", .batch = [] { return Batch("b", 1, 1); }}.Make()});
    ASSERT_FALSE(receiver->Start(Background(), nullptr));
    ASSERT_TRUE(ticks_->Tick());
    ASSERT_TRUE(ticks_->Tick()) << "the task goes on after the exception";
    ASSERT_FALSE(ShutdownWithinGuard(receiver));

    const std::vector<RecordingConsumer::Consumed> consumed = consumer_->All();
    ASSERT_EQ(consumed.size(), 2u);
    const std::vector<std::string> want_resources =
        consumer_throws ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"b"};
    for (const auto& c : consumed) EXPECT_EQ(ResourceNames(c.md), want_resources);

    const int64_t points = consumer_throws ? 2 : 1;
    const std::vector<int64_t> want_scraped =
        consumer_throws ? std::vector<int64_t>{1, 1, 1, 1} : std::vector<int64_t>{0, 1, 0, 1};
    EXPECT_EQ(Values(*sink_, "scraper/scraped_metric_points"), want_scraped);
    EXPECT_EQ(Values(*sink_, "scraper/errored_metric_points"), std::vector<int64_t>(4, 0));
    EXPECT_EQ(Values(*sink_, "receiver/accepted_metric_points"),
              std::vector<int64_t>(2, consumer_throws ? 0 : points));
    EXPECT_EQ(Values(*sink_, "receiver/refused_metric_points"),
              std::vector<int64_t>(2, consumer_throws ? points : 0));

    std::vector<std::string> logged;
    for (const logging::Entry& e : logs_->All()) {
      EXPECT_EQ(e.message, "Error scraping metrics");
      ASSERT_EQ(e.fields.size(), 2u);
      logged.push_back(e.fields[0].text + "|" + e.fields[1].text);
    }
    EXPECT_EQ(logged, consumer_throws ? std::vector<std::string>{}
                                      : std::vector<std::string>(2, tc.want_err + "|thrower"));

    const std::string failing = consumer_throws ? "receiver/receiver/MetricsReceived"
                                                : "scraper/receiver/thrower/MetricsScraped";
    int failed = 0;
    for (const tracetest::SpanRecord& span : provider_->Spans()) {
      EXPECT_EQ(span.ends, 1) << span.name;
      if (span.name != failing) continue;
      ++failed;
      EXPECT_EQ(span.status_code, codes::Error);
      EXPECT_EQ(span.status_description, tc.want_err);
    }
    EXPECT_EQ(failed, 2);
  }
}

// Shutdown from the scrape task (by a scraper, or by the next consumer inside
// ConsumeMetrics) stops the loop and returns; the cycle it came from goes on,
// and the task shuts every scraper down once that cycle has returned.
TEST_F(ControllerTest, ShutdownFromTheScrapeTaskStopsTheLoopAndReturns) {
  struct Case {
    const char* name;
    bool from_scraper;     // else from ConsumeMetrics
    bool last_owner_goes;  // the caller then lets go of the only reference
    bool throws;           // b's shutdown throws its error
  };
  const Case cases[] = {
      {"from ConsumeMetrics", false, false, false},
      {"from a scraper's Scrape", true, false, false},
      {"from ConsumeMetrics by the last owner", false, true, false},
      {"from ConsumeMetrics, with a shutdown that throws", false, false, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reset();
    auto events = std::make_shared<EventLog>();
    // Whoever calls Shutdown from the task reaches the receiver through this.
    auto owner = std::make_shared<std::shared_ptr<component::MetricsReceiver>>();
    std::function<void()> shut_down_from_the_task = [owner, events, tc] {
      const Error err = (*owner)->Shutdown(Background());
      events->Add("Shutdown from the task returned " + err.message());
      if (tc.last_owner_goes) owner->reset();
    };
    ScriptedScraper a{.name = "a", .events = events};
    if (tc.from_scraper) {
      a.batch = [shut_down_from_the_task] {
        shut_down_from_the_task();
        return Batch("a", 1, 1);
      };
    } else {
      consumer_->OnConsume(shut_down_from_the_task);
    }
    ScriptedScraper b{
        .name = "b", .shutdown_err = errors::New("b stuck"), .throws = tc.throws, .events = events};
    ScriptedScraper c{.name = "c", .events = events};
    *owner = NewController({a.Make(), b.Make(), c.Make()});
    std::shared_ptr<component::MetricsReceiver> receiver = tc.last_owner_goes ? nullptr : *owner;

    ASSERT_FALSE((*owner)->Start(Background(), nullptr));
    ticks_->Fire();
    ASSERT_TRUE(events->WaitFor("c shutdown")) << "guard";

    std::vector<std::string> want = {"a start",
                                     "b start",
                                     "c start",
                                     "a scrape",
                                     "b scrape",
                                     "c scrape",
                                     "Shutdown from the task returned ",
                                     "a shutdown",
                                     "b shutdown",
                                     "c shutdown"};
    if (tc.from_scraper) {  // b and c are still scraped
      std::rotate(want.begin() + 4, want.begin() + 6, want.begin() + 7);
    }
    EXPECT_EQ(events->All(), want);
    ASSERT_EQ(consumer_->All().size(), 1u) << "the cycle handed its batch over";
    if (tc.last_owner_goes) continue;  // the task ends by itself

    // Waits for the task, which logged the scrapers' errors as it ended.
    EXPECT_FALSE(ShutdownWithinGuard(receiver));
    EXPECT_EQ(events->All(), want) << "nothing runs twice";
    std::vector<std::string> logged;
    for (const logging::Entry& e : logs_->All()) {
      logged.push_back(e.message + ": " + (e.fields.empty() ? "" : e.fields[0].text));
    }
    EXPECT_EQ(logged, std::vector<std::string>{"Error shutting down scrapers: b stuck"});
    owner->reset();  // the scraper's function held the receiver
  }
}

TEST_F(ControllerTest, StartsOnceAndShutsDownOnce) {
  ScriptedScraper scripted{.name = "s"};
  auto receiver = NewController({scripted.Make()});
  ASSERT_FALSE(receiver->Start(Background(), nullptr));
  EXPECT_EQ(receiver->Start(Background(), nullptr).message(), "scrape controller already started");
  EXPECT_EQ(*scripted.starts, 1);
  ASSERT_TRUE(ticks_->Tick()) << "the first task still runs";

  EXPECT_FALSE(ShutdownWithinGuard(receiver));
  EXPECT_FALSE(ShutdownWithinGuard(receiver));
  EXPECT_EQ(*scripted.shutdowns, 1);
  EXPECT_EQ(receiver->Start(Background(), nullptr).message(),
            "scrape controller already shut down");
  EXPECT_EQ(*scripted.starts, 1);
  EXPECT_EQ(consumer_->All().size(), 1u);
}

// A Shutdown that comes while Start runs, from another thread or from inside a
// scraper's Start, wins: Start starts no further scraper and no task and
// fails, every scraper is shut down once, in order, and the Shutdown's errors
// reach its caller (or, when it came from inside Start, the log).
TEST_F(ControllerTest, AShutdownDuringStartWins) {
  for (const bool from_inside : {false, true}) {
    SCOPED_TRACE(from_inside ? "from inside b's Start" : "from another thread");
    Reset();
    auto events = std::make_shared<EventLog>();
    // b's Start reaches the receiver through this.
    auto owner = std::make_shared<std::shared_ptr<component::MetricsReceiver>>();
    std::promise<void> release;  // lets b's Start return, at the latest when it goes
    ScriptedScraper b{.name = "b", .shutdown_err = errors::New("b stuck"), .events = events};
    if (from_inside) {
      b.on_start = [owner, events] {
        const Error err = (*owner)->Shutdown(Background());
        events->Add("Shutdown returned " + err.message());
      };
    } else {
      b.on_start = [released = release.get_future().share()] { released.wait_for(kGuard); };
    }
    *owner = NewController(
        {ScriptedScraper{.name = "a", .shutdown_err = errors::New("a stuck"), .events = events}
             .Make(),
         b.Make(),
         ScriptedScraper{.name = "c", .shutdown_err = errors::New("c stuck"), .events = events}
             .Make()});
    std::shared_ptr<component::MetricsReceiver> receiver = *owner;

    std::future<Error> started =
        OnAnotherThread([receiver] { return receiver->Start(Background(), nullptr); });
    std::future<Error> shutdown;
    if (!from_inside) {
      ASSERT_TRUE(events->WaitFor("b start")) << "guard";
      shutdown = OnAnotherThread([receiver] { return receiver->Shutdown(Background()); });
      ASSERT_TRUE(WaitUntilAShutdownCameIn(*receiver)) << "guard";
      release.set_value();
    }
    ASSERT_EQ(started.wait_for(kGuard), std::future_status::ready) << "guard";
    EXPECT_EQ(started.get().message(), "scrape controller already shut down");

    std::vector<std::string> want = {"a start", "b start", "a shutdown", "b shutdown",
                                     "c shutdown"};
    std::vector<std::string> logged;
    for (const logging::Entry& e : logs_->All()) {
      logged.push_back(e.message + ": " + (e.fields.empty() ? "" : e.fields[0].text));
    }
    if (from_inside) {
      want.insert(want.begin() + 2, "Shutdown returned ");  // at once
      EXPECT_EQ(logged, std::vector<std::string>{
                            "Error shutting down scrapers: a stuck; b stuck; c stuck"});
    } else {
      ASSERT_EQ(shutdown.wait_for(kGuard), std::future_status::ready) << "guard";
      EXPECT_EQ(shutdown.get().message(), "a stuck; b stuck; c stuck");
      EXPECT_EQ(logged, std::vector<std::string>{});
    }
    EXPECT_EQ(events->All(), want);
    EXPECT_FALSE(ShutdownWithinGuard(receiver)) << "a later Shutdown does nothing";
    EXPECT_EQ(events->All(), want);
    EXPECT_EQ(ticks_->Waits(), 0) << "no task runs";
    owner->reset();  // b's Start held the receiver
  }
}

// A Shutdown that comes in while a failed Start shuts its scrapers down again
// still wins: Start fails with its start error, then shuts every scraper down
// in order on the Shutdown's behalf, and the Shutdown returns their errors.
TEST_F(ControllerTest, AShutdownDuringTheRollbackOfAFailedStartWins) {
  for (const bool task_fails : {false, true}) {
    SCOPED_TRACE(task_fails ? "the task gets no thread" : "c's start fails");
    Reset();
    auto events = std::make_shared<EventLog>();
    // a's Shutdown reaches the receiver through this, and leaves the
    // Shutdown's result here.
    auto owner = std::make_shared<std::shared_ptr<component::MetricsReceiver>>();
    auto shutdown = std::make_shared<std::future<Error>>();
    ScriptedScraper a{.name = "a", .shutdown_err = errors::New("a stuck"), .events = events};
    // a goes down last as Start rolls back; a Shutdown comes in then.
    a.on_shutdown = [owner, shutdown, first = std::make_shared<bool>(true)] {
      if (!std::exchange(*first, false)) return;
      std::shared_ptr<component::MetricsReceiver> receiver = *owner;
      *shutdown = OnAnotherThread([receiver] { return receiver->Shutdown(Background()); });
      EXPECT_TRUE(WaitUntilAShutdownCameIn(*receiver)) << "guard";
    };
    ScriptedScraper c{.name = "c", .shutdown_err = errors::New("c stuck"), .events = events};
    if (!task_fails) c.start_err = errors::New("c failed");
    *owner = NewController(
        {a.Make(),
         ScriptedScraper{.name = "b", .shutdown_err = errors::New("b stuck"), .events = events}
             .Make(),
         c.Make()});
    std::shared_ptr<component::MetricsReceiver> receiver = *owner;

    std::vector<std::string> want = {"a start", "b start", "c start"};
    if (task_fails) {
      internal::FailNextTaskThreadForTesting();
      want.push_back("c shutdown");
    }
    for (const char* event :
         {"b shutdown", "a shutdown", "a shutdown", "b shutdown", "c shutdown"}) {
      want.push_back(event);
    }
    EXPECT_EQ(receiver->Start(Background(), nullptr).message(),
              (task_fails ? TaskStartError() + "; c stuck" : "c failed") + "; b stuck; a stuck");
    ASSERT_TRUE(shutdown->valid()) << "a was shut down as Start rolled back";
    ASSERT_EQ(shutdown->wait_for(kGuard), std::future_status::ready) << "guard";
    EXPECT_EQ(shutdown->get().message(), "a stuck; b stuck; c stuck");
    EXPECT_EQ(events->All(), want);
    EXPECT_FALSE(ShutdownWithinGuard(receiver)) << "a later Shutdown does nothing";
    EXPECT_EQ(events->All(), want);
    EXPECT_EQ(ticks_->Waits(), 0) << "no task runs";
    EXPECT_EQ(logs_->Len(), 0u) << "the Shutdown's caller got the errors";
    owner->reset();  // a's Shutdown held the receiver
  }
}

// Shutdowns from many threads at once while a cycle runs: every one returns,
// the scraper is shut down once, no call returns before that shutdown has
// happened, and only one of them returns its error.
TEST_F(ControllerTest, ConcurrentShutdownsAllReturnOnceTheScrapersAreShutDown) {
  constexpr int kCallers = 8;
  auto entered = std::make_shared<Notification>();
  auto shutdowns = std::make_shared<std::atomic<int>>(0);
  auto scrape = [entered](const Context& ctx) {
    entered->Notify();
    EXPECT_TRUE(WaitUntilCancelled(ctx)) << "guard: the first Shutdown cancels the cycle";
    return Result<pdata::Metrics>(pdata::Metrics(), ctx.Err());
  };
  auto counted_shutdown = [shutdowns](baseScraper& b) {
    b.ShutdownFunc = [shutdowns](const Context&) {
      ++*shutdowns;
      return errors::New("s stuck");
    };
  };
  auto [scraper, err] = NewScraper("s", scrape, {counted_shutdown});
  ASSERT_FALSE(err);
  std::shared_ptr<component::MetricsReceiver> receiver = NewController({scraper});
  ASSERT_FALSE(receiver->Start(Background(), nullptr));
  ticks_->Fire();
  ASSERT_TRUE(entered->Wait()) << "guard";

  // The callers wait at the gate so that their Shutdowns come in together.
  auto gate = std::make_shared<Notification>();
  std::vector<std::future<std::pair<Error, int>>> calls;
  for (int i = 0; i < kCallers; ++i) {
    calls.push_back(OnAnotherThread([receiver, gate, shutdowns] {
      EXPECT_TRUE(gate->Wait()) << "guard";
      Error err = receiver->Shutdown(Background());
      return std::pair(std::move(err), shutdowns->load());
    }));
  }
  gate->Notify();
  int with_error = 0;
  for (std::future<std::pair<Error, int>>& call : calls) {
    ASSERT_EQ(call.wait_for(kGuard), std::future_status::ready) << "guard";
    auto [err, seen] = call.get();
    EXPECT_EQ(seen, 1) << "returned once the scraper was shut down";
    if (err) {
      ++with_error;
      EXPECT_EQ(err.message(), "s stuck");
    }
  }
  EXPECT_EQ(with_error, 1);
  EXPECT_EQ(*shutdowns, 1);
  EXPECT_EQ(consumer_->All().size(), 1u) << "the cycle in progress handed its batch over";
}

// A later Shutdown from a thread made just after the first Shutdown has
// joined the task, which then likely takes over the task's thread id, still
// waits until the scrapers are shut down.
TEST_F(ControllerTest, ALaterShutdownFromANewThreadWaitsForTheScrapers) {
  auto events = std::make_shared<EventLog>();
  // The scraper's Shutdown reaches the receiver through this.
  auto owner = std::make_shared<std::shared_ptr<component::MetricsReceiver>>();
  ScriptedScraper s{.name = "s", .events = events};
  s.on_shutdown = [owner, events] {
    // The first Shutdown has just joined the task.
    std::future<Error> later = OnAnotherThread([receiver = *owner, events] {
      const Error err = receiver->Shutdown(Background());
      events->Add("the later Shutdown returned " + err.message());
      return err;
    });
    // Gives a later Shutdown that does not wait the time to return before this
    // one ends; this only looks for a call that returns early.
    later.wait_for(200ms);
    events->Add("s shutdown ends");
  };
  *owner = NewController({s.Make()});
  std::shared_ptr<component::MetricsReceiver> receiver = *owner;
  ASSERT_FALSE(receiver->Start(Background(), nullptr));
  ASSERT_TRUE(ticks_->Tick()) << "the task runs";

  EXPECT_FALSE(ShutdownWithinGuard(receiver));
  ASSERT_TRUE(events->WaitFor("the later Shutdown returned ")) << "guard";
  EXPECT_EQ(events->All(),
            (std::vector<std::string>{"s start", "s scrape", "s shutdown", "s shutdown ends",
                                      "the later Shutdown returned "}));
  owner->reset();  // the scraper's Shutdown held the receiver
}

TEST_F(ControllerTest, ShutdownWaitsForTheRunningCycle) {
  auto entered = std::make_shared<Notification>(), release = std::make_shared<Notification>();
  auto [blocking, err] = NewScraper("blocking", [entered, release](const Context&) {
    entered->Notify();
    EXPECT_TRUE(release->Wait()) << "guard";
    return Result<pdata::Metrics>(Batch("a", 1, 1));
  });
  ASSERT_FALSE(err);
  std::future<Error> shutdown = ShutdownDuringTheFirstCycle(blocking, *entered);
  // Shutdown cannot return while the scraper is held; this only looks for a
  // shutdown that does not wait.
  EXPECT_EQ(shutdown.wait_for(50ms), std::future_status::timeout);
  release->Notify();
  ASSERT_EQ(shutdown.wait_for(kGuard), std::future_status::ready) << "guard";
  EXPECT_FALSE(shutdown.get());
  ASSERT_EQ(consumer_->All().size(), 1u) << "the cycle handed its batch over before shutdown ended";
  EXPECT_EQ(ResourceNames(consumer_->All()[0].md), std::vector<std::string>{"a"});
}

// Shutdown cancels the context of the cycle in progress, which has no
// deadline of its own, and then waits for the cycle to hand its batch over.
TEST_F(ControllerTest, ShutdownCancelsTheCycleInProgress) {
  auto entered = std::make_shared<Notification>();
  auto [waiting, err] = NewScraper("waiting", [entered](const Context& ctx) {
    EXPECT_FALSE(ctx.Deadline().has_value());
    entered->Notify();
    EXPECT_TRUE(WaitUntilCancelled(ctx)) << "guard: Shutdown cancels the cycle";
    return Result<pdata::Metrics>(pdata::Metrics(), ctx.Err());
  });
  ASSERT_FALSE(err);
  std::future<Error> shutdown = ShutdownDuringTheFirstCycle(waiting, *entered);
  ASSERT_EQ(shutdown.wait_for(kGuard), std::future_status::ready) << "guard";
  EXPECT_FALSE(shutdown.get());
  EXPECT_EQ(consumer_->All().size(), 1u) << "the cancelled cycle still handed its batch over";
  ASSERT_EQ(logs_->Len(), 1u);
  EXPECT_EQ(logs_->All()[0].fields[0].text, "context canceled");
}

TEST_F(ControllerTest, NoScrapeBeforeTheFirstInterval) {
  ScriptedScraper scripted{.name = "s"};
  auto receiver = NewController({scripted.Make()}, /*manual_ticks=*/false, 1h);
  ASSERT_FALSE(receiver->Start(Background(), nullptr));
  EXPECT_FALSE(ShutdownWithinGuard(receiver));
  EXPECT_TRUE(consumer_->All().empty());
}

TEST_F(ControllerTest, RunsOnItsOwnTicker) {
  ScriptedScraper scripted{.name = "s", .batch = [] { return Batch("a", 1, 1); }};
  auto receiver = NewController({scripted.Make()}, /*manual_ticks=*/false, 1ms);
  ASSERT_FALSE(receiver->Start(Background(), nullptr));
  EXPECT_TRUE(consumer_->WaitFor(3)) << "guard";
  ASSERT_FALSE(ShutdownWithinGuard(receiver));
  EXPECT_EQ(consumer_->MaxInFlight(), 1) << "cycles never overlap";
  for (const RecordingConsumer::Consumed& c : consumer_->All()) {
    EXPECT_EQ(c.md.DataPointCount(), 1);
  }
}

}  // namespace
}  // namespace ambrel::scraperhelper
