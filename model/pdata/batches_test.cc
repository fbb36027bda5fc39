// The trace and log batch roots and their groups, tested once over both
// signals: each is described by a traits struct naming its root, its list
// accessors and the text field by which a leaf is labelled.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/pdata/logs.h"
#include "model/pdata/traces.h"

namespace ambrel::pdata {
namespace {

// The typed tests reach a signal only through these static members, which give one spelling to
// accessors whose names differ between traces and logs.
struct TraceSignal {
  using Batch = Traces;
  static Batch New() { return NewTraces(); }
  static ResourceSpansSlice Resources(Batch b) { return b.ResourceSpans(); }
  static InstrumentationLibrarySpansSlice Libraries(ResourceSpans r) {
    return r.InstrumentationLibrarySpans();
  }
  static SpanSlice Leaves(InstrumentationLibrarySpans l) { return l.Spans(); }
  static int64_t Count(Batch b) { return b.SpanCount(); }
  static Batch FromInternalRep(::ambrel::internal::TracesWrapper w) {
    return TracesFromInternalRep(std::move(w));
  }
  // A leaf with a name; a span also gets 2 events and 1 link, which do not
  // count as spans.
  static void AppendLeaf(SpanSlice leaves, const std::string& name) {
    const Span s = leaves.AppendEmpty();
    s.SetName(name);
    s.Events().AppendEmpty().SetName("e1");
    s.Events().AppendEmpty().SetName("e2");
    s.Links().AppendEmpty().SetTraceState("l");
    s.Status().SetCode(StatusCodeOk);
  }
};

// It must offer the same member names and call shapes as TraceSignal, or the typed tests do not
// compile for logs.
struct LogSignal {
  using Batch = Logs;
  static Batch New() { return NewLogs(); }
  static ResourceLogsSlice Resources(Batch b) { return b.ResourceLogs(); }
  static InstrumentationLibraryLogsSlice Libraries(ResourceLogs r) {
    return r.InstrumentationLibraryLogs();
  }
  static LogRecordSlice Leaves(InstrumentationLibraryLogs l) { return l.LogRecords(); }
  static int64_t Count(Batch b) { return b.LogRecordCount(); }
  static Batch FromInternalRep(::ambrel::internal::LogsWrapper w) {
    return LogsFromInternalRep(std::move(w));
  }
  // The body and the severity give the whole-record comparison in CloneIsDeepAndIndependent more
  // than a name to compare.
  static void AppendLeaf(LogRecordSlice leaves, const std::string& name) {
    const LogRecord r = leaves.AppendEmpty();
    r.SetName(name);
    r.Body().SetStringVal("body");
    r.SetSeverityNumber(SeverityNumberINFO);
  }
};

// The leaves per library group, per resource group.
using Shape = std::vector<std::vector<int>>;

// The fixture is instantiated once per signal. Its members come from a dependent base, so the
// typed tests have to call them through this->.
template <class S>
class BatchTest : public ::testing::Test {
 protected:
  using Batch = typename S::Batch;

  // A batch of the shape; leaves are named "r<i>l<j>n<k>".
  static Batch Build(const Shape& shape) {
    // The root is const, yet the batch can grow: const applies to the handle, and the accessors
    // write through it to the record.
    const Batch b = S::New();
    for (size_t i = 0; i < shape.size(); ++i) {
      // The resource group is appended before its libraries are looked at, so the shape {{}} still
      // gives one group, with an empty library list.
      const auto libraries = S::Libraries(S::Resources(b).AppendEmpty());
      for (size_t j = 0; j < shape[i].size(); ++j) {
        const auto library = libraries.AppendEmpty();
        library.InstrumentationLibrary().SetName("lib" + std::to_string(j));
        library.InstrumentationLibrary().SetVersion("1.0");
        library.SetSchemaUrl("https://library");
        for (int k = 0; k < shape[i][j]; ++k) {
          // With i = 0, j = 1 and k = 0 the leaf is named "r0l1n0", so a name tells where its leaf
          // was built.
          S::AppendLeaf(S::Leaves(library), "r" + std::to_string(i) + "l" + std::to_string(j) +
                                                "n" + std::to_string(k));
        }
      }
    }
    return b;
  }

  // The first leaf of the first library of the first resource group.
  static auto FirstLeaf(Batch b) {
    // Each At(0) needs an entry to be there, so the shape must start with a resource whose first
    // library has at least one leaf. For Build({{2, 1}, {3}}) the result is the leaf "r0l0n0".
    return S::Leaves(S::Libraries(S::Resources(b).At(0)).At(0)).At(0);
  }
};

using Signals = ::testing::Types<TraceSignal, LogSignal>;
TYPED_TEST_SUITE(BatchTest, Signals);

TYPED_TEST(BatchTest, NewBatchIsEmpty) {
  const auto b = TypeParam::New();
  EXPECT_EQ(TypeParam::Count(b), 0);
  EXPECT_EQ(TypeParam::Resources(b).Len(), 0);
  // Capacity, unlike length, shows that the new batch has not even reserved storage for its
  // resource list.
  EXPECT_EQ(TypeParam::Resources(b).orig->capacity(), 0u);
  const auto clone = b.Clone();
  // Roots compare by the record they hold, not by content, so two empty batches still differ.
  EXPECT_NE(clone, b);
  EXPECT_EQ(TypeParam::Resources(clone).orig->capacity(), 0u);
  // A default-constructed root has no record, unlike one from New(), and counting through it ends
  // the process with this message. The statement runs in a child process, so the test itself goes
  // on.
  EXPECT_DEATH(TypeParam::Count(typename TypeParam::Batch()), "holds no batch");
}

TYPED_TEST(BatchTest, CountsTheLeavesOnly) {
  struct Case {
    const char* name;
    Shape shape;
    int64_t want;
  };
  // The last case adds 1 + 2 + 0 + 4 = 7, passing over a resource without libraries and a library
  // without leaves. For traces each leaf also has 2 events and 1 link, so counting those as well
  // would give 28.
  const Case cases[] = {
      {"a resource without libraries", {{}}, 0},
      {"libraries of 3 and 0", {{3, 0}}, 3},
      {"two resources of one library of 2", {{2}, {2}}, 4},
      {"several of each", {{1, 2}, {}, {0, 4}}, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeParam::Count(this->Build(c.shape)), c.want) << c.name;
  }
}

TYPED_TEST(BatchTest, CloneIsDeepAndIndependent) {
  const auto src = this->Build({{2, 1}, {3}});
  const auto resource = TypeParam::Resources(src).At(0);
  resource.Resource().Attributes().InsertString("host", "h");
  resource.orig->Resource.DroppedAttributesCount = 3;
  resource.SetSchemaUrl("https://resource");

  const auto clone = src.Clone();
  EXPECT_NE(clone, src);
  // The shape {{2, 1}, {3}} holds 2 + 1 + 3 = 6 leaves.
  EXPECT_EQ(TypeParam::Count(clone), 6);
  const auto copied = TypeParam::Resources(clone).At(0);
  EXPECT_EQ(copied.orig->Resource.DroppedAttributesCount, 0u);  // no handle carries it
  EXPECT_EQ(copied.Resource().Attributes().Get("host").first.StringVal(), "h");
  // The source count goes from 3 back to 0 to match the clone; otherwise the whole-record
  // comparison below would fail on this one field.
  resource.orig->Resource.DroppedAttributesCount = 0;
  EXPECT_EQ(*clone.orig, *src.orig);  // all else, deeply

  // Changes on either side stay there; a copy of a root shares the batch.
  this->FirstLeaf(clone).SetName("renamed");
  EXPECT_EQ(this->FirstLeaf(src).Name(), "r0l0n0");
  const auto same = src;
  this->FirstLeaf(same).SetName("shared");
  EXPECT_EQ(this->FirstLeaf(src).Name(), "shared");
  EXPECT_EQ(this->FirstLeaf(clone).Name(), "renamed");
}

TYPED_TEST(BatchTest, RootsAndWrappers) {
  const auto b = this->Build({{1}});
  const auto copy = b;
  EXPECT_EQ(copy, b);
  // Equal roots must hash alike, or a copied root would not be found in a hashed container.
  EXPECT_EQ(std::hash<typename TypeParam::Batch>{}(copy),
            std::hash<typename TypeParam::Batch>{}(b));

  // The wrapper refers to the root's own record, so wrapping and unwrapping gives an equal root,
  // which a copy of the batch would not.
  const auto round = TypeParam::FromInternalRep(b.InternalRep());
  EXPECT_EQ(round, b);
  EXPECT_EQ(b.InternalRep().req.get(), b.orig.get());
  // An empty wrapper turns into a root without a record, and two such roots are equal.
  EXPECT_EQ(TypeParam::FromInternalRep({}), typename TypeParam::Batch());

  // A wrapper keeps its batch alive without a root.
  auto wrapper = this->Build({{2}}).InternalRep();
  EXPECT_EQ(TypeParam::Count(TypeParam::FromInternalRep(wrapper)), 2);
}

// The steps build on one another: src is copied to dst, then moved to moved, and the library
// record that travelled with it is used for the library-group checks. Changing an early step
// alters the counts expected later.
TYPED_TEST(BatchTest, GroupMoveAndCopy) {
  const auto b = this->Build({{2}});
  const auto list = TypeParam::Resources(b);
  // This handle is used after the list has grown twice, which requires the list to leave existing
  // records where they are.
  const auto src = list.At(0);
  src.orig->Resource.DroppedAttributesCount = 5;
  src.Resource().Attributes().InsertInt("n", 1);
  src.SetSchemaUrl("https://resource");
  const auto dst = list.AppendEmpty();
  // The destination starts with 3 and the source with 5, so the check after the copy can tell a
  // kept count from a copied or a cleared one.
  dst.orig->Resource.DroppedAttributesCount = 3;

  // The copy goes resource (attributes only), schema URL, library groups.
  src.CopyTo(dst);
  EXPECT_EQ(dst.orig->Resource.DroppedAttributesCount, 3u);
  EXPECT_EQ(dst.Resource().Attributes().Len(), 1);
  EXPECT_EQ(dst.SchemaUrl(), "https://resource");
  // Two leaves in src and two in its copy.
  EXPECT_EQ(TypeParam::Count(b), 4);
  const auto library = TypeParam::Libraries(dst).At(0);
  EXPECT_EQ(library.InstrumentationLibrary().Name(), "lib0");
  EXPECT_EQ(library.InstrumentationLibrary().Version(), "1.0");
  EXPECT_EQ(library.SchemaUrl(), "https://library");
  // The names match but the records differ: the copy made a library group of its own.
  EXPECT_NE(library, TypeParam::Libraries(src).At(0));
  // CopyTo returns early when both handles view one record, so the library list is neither emptied
  // nor doubled.
  src.CopyTo(src);
  EXPECT_EQ(TypeParam::Libraries(src).Len(), 1);

  // The move carries the dropped count and the library records themselves.
  const auto moved = list.AppendEmpty();
  // Taken before the move, so that finding the same handle under moved proves that the record was
  // handed over and not copied.
  const auto lib = TypeParam::Libraries(src).At(0);
  src.MoveTo(moved);
  EXPECT_EQ(moved.orig->Resource.DroppedAttributesCount, 5u);
  EXPECT_EQ(TypeParam::Libraries(moved).At(0), lib);
  // The emptied source stays in the resource list as a zero group, so the total is now 0 + 2 + 2 =
  // 4.
  EXPECT_EQ(TypeParam::Libraries(src).Len(), 0);
  EXPECT_EQ(src.orig->Resource.DroppedAttributesCount, 0u);
  EXPECT_EQ(TypeParam::Count(b), 4);
  // A move onto itself must not reset the group, though a move otherwise zeroes its source.
  moved.MoveTo(moved);
  EXPECT_EQ(TypeParam::Libraries(moved).Len(), 1);

  // Library groups: copy and move.
  const auto libraries = TypeParam::Libraries(moved);
  const auto other = libraries.AppendEmpty();
  lib.CopyTo(other);
  // This compares the records by content, leaves included, where comparing the handles would
  // compare identity.
  EXPECT_EQ(*other.orig, *lib.orig);
  EXPECT_EQ(TypeParam::Leaves(other).Len(), 2);
  const auto leaf = TypeParam::Leaves(lib).At(1);
  lib.MoveTo(other);
  // The leaf is found at index 1, so the moved list replaced the two leaves copied before; had it
  // been appended, the leaf would be at index 3.
  EXPECT_EQ(TypeParam::Leaves(other).At(1), leaf);
  EXPECT_EQ(TypeParam::Leaves(lib).Len(), 0);
  EXPECT_EQ(lib.InstrumentationLibrary().Name(), "");
}

// Both accessors must give handles over one list: they compare equal, and a record appended
// through Logs() is seen through LogRecords() and counted once.
TEST(LogsTest, LogsIsTheLogRecordList) {
  const Logs ld = NewLogs();
  const InstrumentationLibraryLogs ill =
      ld.ResourceLogs().AppendEmpty().InstrumentationLibraryLogs().AppendEmpty();
  EXPECT_EQ(ill.Logs(), ill.LogRecords());
  ill.Logs().AppendEmpty();
  EXPECT_EQ(ill.LogRecords().Len(), 1);
  EXPECT_EQ(ld.LogRecordCount(), 1);
}

}  // namespace
}  // namespace ambrel::pdata
