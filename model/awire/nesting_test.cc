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
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/pdata/attribute_map.h"
#include "platform/protort/codec_reader.h"
#include "platform/protort/wire.h"

namespace ambrel::awire {
namespace {

namespace common = proto::common::v1;
using protort::codec::ErrNestingTooDeep;
using protort::codec::kMaxDecodeDepth;

// How a value reaches the depth asked for: through arrays (two levels each:
// the array record and the element), through key/value lists (three: the
// list, the entry and the entry's value), or through lists that end in an
// entry without a value, whose embedded value the document never names.
enum class Shape { kArrays, kLists, kKeyWithoutValue };

const char* Name(Shape s) {
  switch (s) {
    case Shape::kArrays:
      return "arrays";
    case Shape::kLists:
      return "key/value lists";
    case Shape::kKeyWithoutValue:
      return "an entry without a value at the bottom";
  }
  return "";
}

// The JSON of an attribute value whose deepest record lies `levels` below it.
std::string NestedValue(int levels, Shape shape) {
  std::string open;
  std::string close;
  const auto array = [&] {
    open += R"({"arrayValue":{"values":[)";
    close.insert(0, "]}}");
    levels -= 2;
  };
  const auto list = [&] {
    open += R"({"kvlistValue":{"values":[{"key":"k","value":)";
    close.insert(0, "}]}}");
    levels -= 3;
  };
  std::string leaf = R"({"intValue":"7"})";
  switch (shape) {
    case Shape::kArrays:
      while (levels >= 2) array();
      if (levels == 1) leaf = R"({"arrayValue":{}})";
      break;
    case Shape::kLists:
      while (levels >= 3) list();
      if (levels == 1) leaf = R"({"kvlistValue":{}})";
      if (levels == 2) leaf = R"({"arrayValue":{"values":[null]}})";
      break;
    case Shape::kKeyWithoutValue:
      while (levels > 3) (levels - 3) % 2 == 0 ? array() : list();
      leaf = R"({"kvlistValue":{"values":[{"key":"k"}]}})";
      break;
  }
  return open + leaf + close;
}

// A document of each signal with one attribute value at a fixed depth.
struct MetricsKind {
  using Record = proto::metrics::v1::MetricsData;
  static constexpr const char* kName = "metrics";
  static constexpr int kValueDepth = 4;  // data, resource group, resource, entry, value
  static std::string Document(const std::string& value) {
    return R"({"resourceMetrics":[{"resource":{"attributes":[{"key":"k","value":)" + value +
           "}]}}]}";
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
  static constexpr int kValueDepth = 6;  // ... span, event, entry, value
  static std::string Document(const std::string& value) {
    return R"({"resourceSpans":[{"instrumentationLibrarySpans":[{"spans":[{"events":[)"
           R"({"attributes":[{"key":"k","value":)" +
           value + "}]}]}]}]}]}";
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
  static constexpr int kValueDepth = 4;  // ... log record, body
  static std::string Document(const std::string& value) {
    return R"({"resourceLogs":[{"instrumentationLibraryLogs":[{"logRecords":[{"body":)" + value +
           "}]}]}]}";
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
std::string DocumentAt(int depth, Shape shape) {
  return K::Document(NestedValue(depth - K::kValueDepth, shape));
}

// The same tree as DocumentAt, made without the JSON reader's bound: the
// document around a value read on its own, at depth 0, is given that value.
template <class K>
typename K::Record TreeAt(int depth, Shape shape) {
  typename K::Record r;
  EXPECT_EQ(JSONDecoder{}.Unmarshal(K::Document("{}"), r), Error());
  common::AnyValue value;
  EXPECT_EQ(JSONDecoder{}.Unmarshal(NestedValue(depth - K::kValueDepth, shape), value), Error());
  K::Value(r) = std::move(value);
  return r;
}

constexpr Shape kShapes[] = {Shape::kArrays, Shape::kLists, Shape::kKeyWithoutValue};

template <class K>
class NestingBoundTest : public ::testing::Test {};
using Kinds = ::testing::Types<MetricsKind, TracesKind, LogsKind>;
TYPED_TEST_SUITE(NestingBoundTest, Kinds);

// At the bound both readers accept the tree and it round-trips; one level
// deeper both refuse it with the error that names the bound.
TYPED_TEST(NestingBoundTest, BothReadersAcceptTheSameTrees) {
  using Record = typename TypeParam::Record;
  for (Shape shape : kShapes) {
    for (int depth : {kMaxDecodeDepth - 1, kMaxDecodeDepth, kMaxDecodeDepth + 1}) {
      SCOPED_TRACE(std::string(Name(shape)) + ", deepest record at " + std::to_string(depth));
      const Error want = depth <= kMaxDecodeDepth ? Error() : ErrNestingTooDeep();

      Record from_json;
      EXPECT_EQ(JSONDecoder{}.Unmarshal(DocumentAt<TypeParam>(depth, shape), from_json), want);

      const Record tree = TreeAt<TypeParam>(depth, shape);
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
      TypeParam::Read(DocumentAt<TypeParam>(kMaxDecodeDepth + 1, Shape::kArrays));
  EXPECT_EQ(err, ErrNestingTooDeep());
  EXPECT_EQ(err.message(), "proto: records nested more than 100 levels deep");
}

// The binary form of an attribute value nested in `arrays` arrays whose
// bottom is a key/value list entry that leaves its value out.
std::vector<uint8_t> EntryWithoutValue(int arrays) {
  const auto field = [](uint8_t key, const std::vector<uint8_t>& value) {
    uint8_t len[10];
    uint8_t* start = protort::wire::PutVarint(len + 10, value.size());
    std::vector<uint8_t> out;
    out.reserve(1 + static_cast<size_t>(len + 10 - start) + value.size());
    out.push_back(key);
    for (const uint8_t* p = start; p != len + 10; ++p) out.push_back(*p);
    for (uint8_t b : value) out.push_back(b);
    return out;
  };
  // kvlist_value { values { key: "k" } }
  std::vector<uint8_t> v = field(0x32, field(0x0a, {0x0a, 0x01, 'k'}));
  for (int i = 0; i < arrays; ++i) v = field(0x2a, field(0x0a, v));  // array_value { values {} }
  return v;
}

// An entry's value is part of the entry even when the input leaves it out,
// and the writer writes it: an entry at the bound is refused by both readers,
// since its value would lie beyond it; one level up, both accept it and what
// they read round-trips.
TEST(EmbeddedRecordDepthTest, CountsWhenTheInputLeavesThemOut) {
  const int arrays = (kMaxDecodeDepth - 2) / 2;  // the entry lies at 2 * arrays + 2
  ASSERT_EQ(2 * arrays + 2, kMaxDecodeDepth);
  common::AnyValue at_bound;
  EXPECT_EQ(at_bound.Unmarshal(EntryWithoutValue(arrays)), ErrNestingTooDeep());
  EXPECT_EQ(
      JSONDecoder{}.Unmarshal(NestedValue(kMaxDecodeDepth + 1, Shape::kKeyWithoutValue), at_bound),
      ErrNestingTooDeep());

  common::AnyValue within;
  ASSERT_EQ(within.Unmarshal(EntryWithoutValue(arrays - 1)), Error());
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

// The sanitizers make frames several times larger. Under the address
// sanitizer the operations below still fit in 64 KiB, except the binary
// reader, which needs about 180 KiB for the deepest trees there (about 30 KiB
// in an optimised build): it gets 256 KiB. The thread sanitizer's frames were
// not measured; it gives both threads 256 KiB.
#if defined(__SANITIZE_THREAD__)
#define AMBREL_TEST_STACKS_FOR_TSAN 1
#elif defined(__SANITIZE_ADDRESS__)
#define AMBREL_TEST_STACKS_FOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define AMBREL_TEST_STACKS_FOR_TSAN 1
#elif __has_feature(address_sanitizer)
#define AMBREL_TEST_STACKS_FOR_ASAN 1
#endif
#endif

#if defined(AMBREL_TEST_STACKS_FOR_TSAN)
constexpr size_t kStack = 256 * 1024;
constexpr size_t kBinaryReadStack = 256 * 1024;
#elif defined(AMBREL_TEST_STACKS_FOR_ASAN)
constexpr size_t kStack = kSmallStack;
constexpr size_t kBinaryReadStack = 256 * 1024;
#else
constexpr size_t kStack = kSmallStack;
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
// (larger under the sanitizers, as said above kStack),
// both as records and through the handles of the in-memory API.
TYPED_TEST(NestingBoundTest, DeepestTreesNeedLittleStack) {
  using Record = typename TypeParam::Record;
  for (Shape shape : kShapes) {
    SCOPED_TRACE(Name(shape));
    const std::string doc = DocumentAt<TypeParam>(kMaxDecodeDepth, shape);
    Findings got;
    const size_t used = StackUsedBy(kStack, [&] {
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
    if (shape == Shape::kLists) {
      EXPECT_TRUE(got.clone_equal);
    }
    EXPECT_EQ(got.binary_err, Error());
    EXPECT_TRUE(got.read_back_equal);
    ASSERT_LT(used, kStack);
    ASSERT_LT(read_used, kBinaryReadStack);
    this->RecordProperty(std::string(TypeParam::kName) + " " + Name(shape) + ": stack bytes used",
                         std::to_string(used) + ", binary reader " + std::to_string(read_used));
    std::printf("%s, %s: %zu of %zu stack bytes used; the binary reader %zu of %zu\n",
                TypeParam::kName, Name(shape), used, kStack, read_used, kBinaryReadStack);
  }
}

}  // namespace
}  // namespace ambrel::awire
