// Fixtures of the observability report tests.
#ifndef AMBREL_OBSREPORT_OBSREPORT_TEST_UTIL_H_
#define AMBREL_OBSREPORT_OBSREPORT_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "component/componenttest/nop.h"
#include "internal/tracetest/recorder.h"
#include "platform/stats/testing/sink.h"

namespace ambrel::obsreport {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Attributes as key and text pairs, in order.
inline Pairs TextsOf(const std::vector<attribute::KeyValue>& kvs) {
  Pairs out;
  for (const attribute::KeyValue& kv : kvs) out.emplace_back(kv.Key.str(), kv.Value.Emit());
  return out;
}

// Tags as key and value pairs, in key order.
inline Pairs TextsOf(const stats::TagMap& tags) {
  Pairs out;
  for (const stats::Tag& t : tags.Tags()) out.emplace_back(t.key.Name(), t.value);
  return out;
}

// The identity of a text form.
inline config::ComponentID ID(std::string_view text) {
  config::ComponentID id;
  EXPECT_FALSE(id.UnmarshalText(text));
  return id;
}

// Measures go to a test sink; spans to a recording tracer provider (or to the
// no-op one when a test asks for it).
class ObsReportTest : public ::testing::Test {
 protected:
  component::ReceiverCreateSettings Settings(bool recording = true) const {
    component::ReceiverCreateSettings set = componenttest::NewNopReceiverCreateSettings();
    if (recording) set.TelemetrySettings.TracerProvider = provider_;
    return set;
  }

  std::shared_ptr<tracetest::RecordingTracerProvider> provider_ =
      tracetest::NewRecordingTracerProvider();
  std::shared_ptr<stats::testing::TestSink> sink_ = std::make_shared<stats::testing::TestSink>();
  stats::testing::ScopedSink installed_{sink_};
};

}  // namespace ambrel::obsreport

#endif  // AMBREL_OBSREPORT_OBSREPORT_TEST_UTIL_H_
