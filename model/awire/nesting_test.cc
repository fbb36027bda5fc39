// The one bound on record nesting that the JSON reader shares with the binary
// reader: both accept exactly the trees whose records lie at most
// codec::kMaxDecodeDepth levels below the document's record (embedded records
// counted, whether the input names them or not), and every tree they accept
// can be written, read back, copied, compared, printed and destroyed on a
// thread with a small stack.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/awire/decoder.h"
#include "model/awire/json_unmarshaler.h"
#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/testing/documents.h"
#include "model/internal/data/protogen/testing/trees.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/pdata/attribute_map.h"
#include "platform/protort/codec_reader.h"

namespace ambrel::awire {
namespace {

namespace common = proto::common::v1;
using protort::codec::ErrNestingTooDeep;
using protort::codec::kMaxDecodeDepth;

using protogen::testing::NestedValue;
using protogen::testing::Nesting;
using protogen::testing::NestingName;

// A document of each signal with one attribute value at a fixed depth.
struct MetricsKind {
  using Record = proto::metrics::v1::MetricsData;
  static constexpr const char* kName = "metrics";
  static constexpr int kValueDepth = protogen::testing::kMetricsValueDepth;
  static std::string Document(const std::string& value) {
    return protogen::testing::MetricsWithValue(value);
  }
  static common::AnyValue& Value(Record& r) {
    return r.ResourceMetrics[0]->Resource.Attributes[0].Value;
  }
  static pdata::AttributeValue Value(const pdata::Metrics& m) {
    return m.ResourceMetrics().At(0).Resource().Attributes().Get("k").first;
  }
  static Result<pdata::Metrics> Read(const std::string& doc) {
    return newJSONUnmarshaler()->UnmarshalMetrics(internal::AsBytes(doc));
  }
};

struct TracesKind {
  using Record = proto::trace::v1::TracesData;
  static constexpr const char* kName = "traces";
  static constexpr int kValueDepth = protogen::testing::kTracesValueDepth;
  static std::string Document(const std::string& value) {
    return protogen::testing::TracesWithValue(value);
  }
  static common::AnyValue& Value(Record& r) {
    return r.ResourceSpans[0]
        ->InstrumentationLibrarySpans[0]
        ->Spans[0]
        ->Events[0]
        ->Attributes[0]
        .Value;
  }
  static pdata::AttributeValue Value(const pdata::Traces& t) {
    return t.ResourceSpans()
        .At(0)
        .InstrumentationLibrarySpans()
        .At(0)
        .Spans()
        .At(0)
        .Events()
        .At(0)
        .Attributes()
        .Get("k")
        .first;
  }
  static Result<pdata::Traces> Read(const std::string& doc) {
    return newJSONUnmarshaler()->UnmarshalTraces(doc);
  }
};

struct LogsKind {
  using Record = proto::logs::v1::LogsData;
  static constexpr const char* kName = "logs";
  static constexpr int kValueDepth = protogen::testing::kLogsValueDepth;
  static std::string Document(const std::string& value) {
    return protogen::testing::LogsWithValue(value);
  }
  static common::AnyValue& Value(Record& r) {
    return r.ResourceLogs[0]->InstrumentationLibraryLogs[0]->LogRecords[0]->Body;
  }
  static pdata::AttributeValue Value(const pdata::Logs& l) {
    return l.ResourceLogs().At(0).InstrumentationLibraryLogs().At(0).Logs().At(0).Body();
  }
  static Result<pdata::Logs> Read(const std::string& doc) {
    return newJSONUnmarshaler()->UnmarshalLogs(doc);
  }
};

// The document of kind K whose deepest record lies at `depth`.
template <class K>
std::string DocumentAt(int depth, Nesting nesting) {
  return K::Document(NestedValue(depth - K::kValueDepth, nesting));
}

// The same tree as DocumentAt, made without the JSON reader's bound: the
// document around a value read on its own, at depth 0, is given that value.
template <class K>
typename K::Record TreeAt(int depth, Nesting nesting) {
  typename K::Record r;
  EXPECT_EQ(JSONDecoder{}.Unmarshal(K::Document("{}"), r), Error());
  common::AnyValue value;
  EXPECT_EQ(JSONDecoder{}.Unmarshal(NestedValue(depth - K::kValueDepth, nesting), value), Error());
  K::Value(r) = std::move(value);
  return r;
}

constexpr Nesting kNestings[] = {Nesting::kArrays, Nesting::kLists, Nesting::kKeyWithoutValue};

template <class K>
class NestingBoundTest : public ::testing::Test {};
using Kinds = ::testing::Types<MetricsKind, TracesKind, LogsKind>;
TYPED_TEST_SUITE(NestingBoundTest, Kinds);

// At the bound both readers accept the tree and it round-trips; one level
// deeper both refuse it with the error that names the bound.
TYPED_TEST(NestingBoundTest, BothReadersAcceptTheSameTrees) {
  using Record = typename TypeParam::Record;
  for (Nesting nesting : kNestings) {
    for (int depth : {kMaxDecodeDepth - 1, kMaxDecodeDepth, kMaxDecodeDepth + 1}) {
      SCOPED_TRACE(std::string(NestingName(nesting)) + ", deepest record at " +
                   std::to_string(depth));
      const Error want = depth <= kMaxDecodeDepth ? Error() : ErrNestingTooDeep();

      Record from_json;
      EXPECT_EQ(JSONDecoder{}.Unmarshal(DocumentAt<TypeParam>(depth, nesting), from_json), want);

      const Record tree = TreeAt<TypeParam>(depth, nesting);
      auto [bytes, err] = tree.Marshal();
      ASSERT_FALSE(err);
      Record from_binary;
      EXPECT_EQ(from_binary.Unmarshal(bytes), want);

      if (!want) {
        EXPECT_EQ(from_json, tree);
        EXPECT_EQ(from_binary, tree);
      }
    }
  }
  const auto [batch, err] =
      TypeParam::Read(DocumentAt<TypeParam>(kMaxDecodeDepth + 1, Nesting::kArrays));
  EXPECT_EQ(err, ErrNestingTooDeep());
  EXPECT_EQ(err.message(), "proto: records nested more than 100 levels deep");
}

// An entry's value is part of the entry even when the input leaves it out,
// and the writer writes it: an entry at the bound is refused by both readers,
// since its value would lie beyond it; one level up, both accept it and what
// they read round-trips.
TEST(EmbeddedRecordDepthTest, CountsWhenTheInputLeavesThemOut) {
  const int arrays = (kMaxDecodeDepth - 2) / 2;  // the entry lies at 2 * arrays + 2
  ASSERT_EQ(2 * arrays + 2, kMaxDecodeDepth);
  common::AnyValue at_bound;
  EXPECT_EQ(at_bound.Unmarshal(protogen::testing::EncodedEntryWithoutValue(arrays)),
            ErrNestingTooDeep());
  EXPECT_EQ(JSONDecoder{}.Unmarshal(NestedValue(kMaxDecodeDepth + 1, Nesting::kKeyWithoutValue),
                                    at_bound),
            ErrNestingTooDeep());

  common::AnyValue within;
  ASSERT_EQ(within.Unmarshal(protogen::testing::EncodedEntryWithoutValue(arrays - 1)), Error());
  auto [bytes, err] = within.Marshal();
  ASSERT_FALSE(err);
  common::AnyValue back;
  EXPECT_EQ(back.Unmarshal(bytes), Error());
  EXPECT_EQ(back, within);
}

// Runs fn on a thread whose stack is the `size` bytes above a guard page, and
// gives how many of them the thread wrote (its thread-local storage, which
// the C library keeps at the top of the stack, included). A thread that
// needs more meets the guard page and the test dies.
size_t StackUsedBy(size_t size, std::function<void()> fn) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mem =
      mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return SIZE_MAX;
  if (mprotect(mem, page, PROT_NONE) != 0) return SIZE_MAX;
  auto* stack = static_cast<uint8_t*>(mem) + page;
  constexpr uint8_t kUntouched = 0xa5;
  std::memset(stack, kUntouched, size);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, size);
  pthread_t thread;
  const auto run = [](void* f) -> void* {
    (*static_cast<std::function<void()>*>(f))();
    return nullptr;
  };
  size_t used = SIZE_MAX;
  if (pthread_create(&thread, &attr, run, &fn) == 0) {
    pthread_join(thread, nullptr);
    size_t untouched = 0;
    while (untouched < size && stack[untouched] == kUntouched) ++untouched;
    used = size - untouched;
  }
  pthread_attr_destroy(&attr);
  munmap(mem, size + page);
  return used;
}

constexpr size_t kSmallStack = 64 * 1024;

// The address sanitizer makes frames several times larger. Under it the
// operations below still fit in 64 KiB, except the binary reader, which needs
// about 180 KiB for the deepest trees there (about 30 KiB in an optimised
// build, 45 KiB under the thread sanitizer): it gets 256 KiB.
#if defined(__SANITIZE_ADDRESS__)
#define AMBREL_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMBREL_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(AMBREL_TEST_UNDER_ASAN)
constexpr size_t kBinaryReadStack = 4 * kSmallStack;
#else
constexpr size_t kBinaryReadStack = kSmallStack;
#endif

// What the threads found; checked on the test's own thread.
struct Findings {
  Error json_err;
  std::vector<uint8_t> bytes;
  bool copy_equal = false;
  size_t text_size = 0;
  bool clone_equal = false;
  size_t value_text_size = 0;
  Error binary_err;
  bool read_back_equal = false;
};

// The deepest trees that either reader accepts: read, written, read back,
// copied, compared, printed and destroyed on threads with a 64 KiB stack
// (but see kBinaryReadStack),
// both as records and through the handles of the in-memory API.
TYPED_TEST(NestingBoundTest, DeepestTreesNeedLittleStack) {
  using Record = typename TypeParam::Record;
  for (Nesting nesting : kNestings) {
    SCOPED_TRACE(NestingName(nesting));
    const std::string doc = DocumentAt<TypeParam>(kMaxDecodeDepth, nesting);
    Findings got;
    const size_t used = StackUsedBy(kSmallStack, [&] {
      auto tree = std::make_unique<Record>();
      got.json_err = JSONDecoder{}.Unmarshal(doc, *tree);
      auto [bytes, err] = tree->Marshal();
      if (!err) got.bytes = std::move(bytes);
      auto copy = std::make_unique<Record>();
      tree->CopyTo(*copy);
      got.copy_equal = *copy == *tree;
      got.text_size = tree->String().size();
      tree.reset();
      copy.reset();

      auto [batch, read_err] = TypeParam::Read(doc);
      if (read_err) return;
      const auto clone = batch.Clone();
      const pdata::AttributeValue value = TypeParam::Value(batch);
      got.clone_equal = value.Equal(TypeParam::Value(clone));
      got.value_text_size = value.AsString().size();
      value.CopyTo(TypeParam::Value(clone));
    });
    const size_t read_used = StackUsedBy(kBinaryReadStack, [&] {
      auto tree = std::make_unique<Record>();
      if (JSONDecoder{}.Unmarshal(doc, *tree)) return;
      auto back = std::make_unique<Record>();
      got.binary_err = back->Unmarshal(got.bytes);
      got.read_back_equal = *back == *tree;
    });
    EXPECT_EQ(got.json_err, Error());
    EXPECT_FALSE(got.bytes.empty());
    EXPECT_TRUE(got.copy_equal);
    EXPECT_GT(got.text_size, 0u);
    EXPECT_GT(got.value_text_size, 0u);
    // An array that holds an array or a map equals nothing but itself.
    if (nesting == Nesting::kLists) {
      EXPECT_TRUE(got.clone_equal);
    }
    EXPECT_EQ(got.binary_err, Error());
    EXPECT_TRUE(got.read_back_equal);
    ASSERT_LT(used, kSmallStack);
    ASSERT_LT(read_used, kBinaryReadStack);
    this->RecordProperty(
        std::string(TypeParam::kName) + " " + NestingName(nesting) + ": stack bytes used",
        std::to_string(used) + ", binary reader " + std::to_string(read_used));
    std::printf("%s, %s: %zu of %zu stack bytes used; the binary reader %zu of %zu\n",
                TypeParam::kName, NestingName(nesting), used, kSmallStack, read_used,
                kBinaryReadStack);
  }
}

}  // namespace
}  // namespace ambrel::awire
