// The list templates, over a test-local record and the data model's real
// families. Each family is described by a traits struct: its list field type
// and how to label an element with a number and read the label back.
#include "model/pdata/internal/lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/pdata/attribute_testutil.h"
#include "model/pdata/attribute_value.h"
#include "model/pdata/logs.h"
#include "model/pdata/metric.h"
#include "model/pdata/number_data_point.h"
#include "model/pdata/traces.h"

namespace ambrel::pdata {
namespace {

// A test-local record and its element handle.
struct Item {
  int label = 0;
  std::vector<int> tags;
};

class ItemHandle : public internal::HandleBase<ItemHandle, Item> {
 public:
  using HandleBase::HandleBase;
  void CopyTo(ItemHandle dest) const {
    dest.Ref().label = Ref().label;
    dest.Ref().tags = Ref().tags;
  }
};

struct ItemPtrFamily {
  using Field = std::vector<std::unique_ptr<Item>>;
  using List = internal::PtrSlice<Item, ItemHandle>;
  static void Label(ItemHandle e, int v) { e.orig->label = v; }
  static int LabelOf(ItemHandle e) { return e.orig->label; }
  static bool IsZero(ItemHandle e) { return e.orig->label == 0 && e.orig->tags.capacity() == 0; }
};

struct ItemValueFamily : ItemPtrFamily {
  using Field = std::vector<Item>;
  using List = internal::ValueSlice<Item, ItemHandle>;
};

struct AttributeValueFamily {
  using Field = std::vector<proto::common::v1::AnyValue>;
  using List = AttributeValueSlice;
  static void Label(AttributeValue e, int v) { e.SetIntVal(v); }
  static int LabelOf(AttributeValue e) { return static_cast<int>(e.IntVal()); }
  static bool IsZero(AttributeValue e) { return e.Type() == AttributeValueTypeEmpty; }
};

template <class Traits>
class ListTest : public ::testing::Test {
 protected:
  using List = typename Traits::List;
  using Elem = typename List::ElementType;

  // A list in `field` with the given labels and capacity.
  List Make(std::vector<int> labels, size_t capacity = 0) {
    fields_.push_back(std::make_unique<typename Traits::Field>());
    List list(fields_.back().get());
    list.EnsureCapacity(static_cast<int64_t>(std::max(capacity, labels.size())));
    for (int l : labels) Traits::Label(list.AppendEmpty(), l);
    return list;
  }

  static std::vector<int> Labels(List list) {
    std::vector<int> out;
    for (int64_t i = 0; i < list.Len(); ++i) out.push_back(Traits::LabelOf(list.At(i)));
    return out;
  }
  static size_t Cap(List list) { return list.orig->capacity(); }
  static bool HasStorage(List list) { return list.orig->data() != nullptr; }

  std::vector<std::unique_ptr<typename Traits::Field>> fields_;
};

struct NumberDataPointFamily {
  using Field = std::vector<std::unique_ptr<proto::metrics::v1::NumberDataPoint>>;
  using List = NumberDataPointSlice;
  static void Label(NumberDataPoint e, int v) { e.SetIntVal(v); }
  static int LabelOf(NumberDataPoint e) { return static_cast<int>(e.IntVal()); }
  static bool IsZero(NumberDataPoint e) {
    return protort::IsZero(*e.orig) && e.orig->Attributes.capacity() == 0 &&
           e.orig->Exemplars.capacity() == 0;
  }
};

struct ExemplarFamily {
  using Field = std::vector<proto::metrics::v1::Exemplar>;
  using List = ExemplarSlice;
  static void Label(Exemplar e, int v) { e.SetIntVal(v); }
  static int LabelOf(Exemplar e) { return static_cast<int>(e.IntVal()); }
  static bool IsZero(Exemplar e) {
    return protort::IsZero(*e.orig) && e.orig->FilteredAttributes.capacity() == 0;
  }
};

// A family of the trace and log trees, its elements labelled through a text
// field (getter kGet, setter kSet).
template <class L, auto kGet, auto kSet>
struct TextLabelFamily {
  using Field = typename L::OrigType;
  using List = L;
  using Elem = typename L::ElementType;
  static void Label(Elem e, int v) { (e.*kSet)(std::to_string(v)); }
  static int LabelOf(Elem e) { return std::stoi((e.*kGet)()); }
  static bool IsZero(Elem e) { return protort::IsZero(*e.orig); }
};

using SpanFamily = TextLabelFamily<SpanSlice, &Span::Name, &Span::SetName>;
using MetricFamily = TextLabelFamily<MetricSlice, &Metric::Name, &Metric::SetName>;

using Families = ::testing::Types<ItemPtrFamily, ItemValueFamily, AttributeValueFamily,
                                  NumberDataPointFamily, ExemplarFamily, SpanFamily, MetricFamily>;

// Runs a change that is expected to abort the program; getting past it ends
// a death test's child successfully, which fails the death test, so the abort
// is shown to come at the change itself and not later.
template <class F>
void ChangeThatAborts(F&& change) {
  change();
  std::_Exit(0);
}

// How long a test waits for another thread: only there to turn a hang into
// a failure.
constexpr std::chrono::seconds kThreadBound{60};

// Runs `work` on another thread and waits until it has ended. A thread still
// running when the bound passes ends the process with a failure, since it
// uses the caller's frame.
template <class F>
void OnAnotherThread(F&& work) {
  std::future<void> done = std::async(std::launch::async, std::forward<F>(work));
  if (done.wait_for(kThreadBound) != std::future_status::ready) {
    std::fputs("the other thread did not end in time\n", stderr);
    std::_Exit(3);
  }
  done.get();
}

// Where a list's function makes a change: itself, or through another thread
// that it waits for. The checks must catch both alike.
struct ChangeSite {
  const char* name;
  void (*run)(const std::function<void()>& change);
};
constexpr ChangeSite kChangeSites[] = {
    {"on the function's thread", [](const std::function<void()>& change) { change(); }},
    {"on another thread", [](const std::function<void()>& change) { OnAnotherThread(change); }},
};

TYPED_TEST_SUITE(ListTest, Families);

TYPED_TEST(ListTest, CopyToFollowsTheDestinationsCapacity) {
  struct Case {
    const char* name;
    std::vector<int> dest;
    size_t dest_cap;
    std::vector<int> src;
    size_t want_cap;
    size_t reused;  // leading destination slots that keep their record
  };
  const Case cases[] = {
      {"three reused, one new", {7, 8, 9}, 4, {1, 2, 3, 4}, 4, 3},
      {"shorter source", {5, 6, 7, 8, 9}, 5, {1, 2}, 5, 2},
      {"into no storage", {}, 0, {1, 2, 3}, 3, 0},
      {"empty source keeps the storage", {7, 8}, 2, {}, 2, 0},
      {"too little capacity: all new", {7, 8}, 3, {1, 2, 3, 4, 5}, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = this->Make(c.src);
    auto dest = this->Make(c.dest, c.dest_cap);
    std::vector<typename TestFixture::Elem> before;
    for (int64_t i = 0; i < dest.Len(); ++i) before.push_back(dest.At(i));

    src.CopyTo(dest);

    EXPECT_EQ(this->Labels(dest), c.src);
    EXPECT_EQ(this->Labels(src), c.src);
    EXPECT_EQ(this->Cap(dest), c.want_cap);
    std::unordered_set<typename TestFixture::Elem> distinct;
    for (int64_t i = 0; i < dest.Len(); ++i) {
      distinct.insert(dest.At(i));
      EXPECT_NE(dest.At(i), src.At(i));
      if (static_cast<size_t>(i) < before.size()) {
        EXPECT_EQ(dest.At(i) == before[i], static_cast<size_t>(i) < c.reused) << "slot " << i;
      }
    }
    EXPECT_EQ(distinct.size(), c.src.size());
  }
}

TYPED_TEST(ListTest, CopyToAfterRemoveIfGivesFreshRecords) {
  auto dest = this->Make({7, 8, 9});
  dest.RemoveIf([](auto e) { return TypeParam::LabelOf(e) == 7; });
  auto src = this->Make({1, 2, 3});
  src.CopyTo(dest);
  EXPECT_EQ(this->Labels(dest), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(this->Cap(dest), 3u);
  EXPECT_NE(dest.At(0), dest.At(1));
  EXPECT_NE(dest.At(1), dest.At(2));
  EXPECT_NE(dest.At(0), dest.At(2));
  // The copies are independent of the source.
  TypeParam::Label(src.At(2), 30);
  EXPECT_EQ(this->Labels(dest), (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(ListTest, CopyOntoItselfChangesNothing) {
  auto list = this->Make({1, 2}, 5);
  const auto first = list.At(0);
  list.CopyTo(list);
  EXPECT_EQ(this->Labels(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.At(0), first);
  EXPECT_EQ(this->Cap(list), 5u);
}

TYPED_TEST(ListTest, MoveAndAppendTo) {
  struct Case {
    const char* name;
    std::vector<int> dest;
    size_t dest_cap;
    std::vector<int> src;
    size_t src_cap;
    std::vector<int> want;
    size_t want_cap;
  };
  const Case cases[] = {
      {"into no storage: storage taken whole", {}, 0, {1, 2}, 4, {1, 2}, 4},
      {"appended after the destination's", {9}, 1, {1, 2}, 2, {9, 1, 2}, 2},
      {"empty source into storage", {9}, 2, {}, 3, {9}, 2},
      {"empty source into no storage", {}, 0, {}, 3, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dest = this->Make(c.dest, c.dest_cap);
    auto src = this->Make(c.src, c.src_cap);
    src.MoveAndAppendTo(dest);
    EXPECT_EQ(this->Labels(dest), c.want);
    if (c.dest_cap == 0) {
      EXPECT_EQ(this->Cap(dest), c.want_cap);
    } else {
      EXPECT_GE(this->Cap(dest), c.want.size());
    }
    EXPECT_EQ(src.Len(), 0);
    EXPECT_EQ(this->Cap(src), 0u);
    EXPECT_FALSE(this->HasStorage(src));
  }
}

TYPED_TEST(ListTest, MoveAndAppendOntoItselfChangesNothing) {
  auto list = this->Make({1, 2}, 3);
  list.MoveAndAppendTo(list);
  EXPECT_EQ(this->Labels(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(this->Cap(list), 3u);
}

TYPED_TEST(ListTest, EnsureCapacityIsExact) {
  auto list = this->Make({1, 2, 3}, 4);
  for (int64_t n : {-1, 0, 2, 4}) {
    list.EnsureCapacity(n);
    EXPECT_EQ(this->Cap(list), 4u) << n;
  }
  list.EnsureCapacity(10);
  EXPECT_EQ(this->Cap(list), 10u);
  EXPECT_EQ(this->Labels(list), (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(ListTest, AppendEmptyOnAListWithoutStorage) {
  auto list = this->Make({});
  EXPECT_FALSE(this->HasStorage(list));
  EXPECT_EQ(list.Len(), 0);
  const auto e = list.AppendEmpty();
  EXPECT_EQ(list.Len(), 1);
  EXPECT_EQ(e, list.At(0));
  EXPECT_TRUE(TypeParam::IsZero(e));
}

TYPED_TEST(ListTest, RemoveIf) {
  struct Case {
    const char* name;
    std::vector<int> remove;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"all", {10, 11, 12, 13, 14}, {}},
      {"none", {}, {10, 11, 12, 13, 14}},
      {"indices 1 and 3", {11, 13}, {10, 12, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = this->Make({10, 11, 12, 13, 14}, 6);
    std::vector<int> seen;
    list.RemoveIf([&](auto e) {
      const int l = TypeParam::LabelOf(e);
      seen.push_back(l);
      return std::find(c.remove.begin(), c.remove.end(), l) != c.remove.end();
    });
    EXPECT_EQ(seen, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(this->Labels(list), c.want);
    EXPECT_EQ(this->Cap(list), 6u);
  }
}

// The function may touch the list: elements it appends are visited too; one
// that takes elements away breaks a precondition and aborts.
TYPED_TEST(ListTest, RemoveIfWhoseFunctionChangesTheList) {
  auto list = this->Make({1, 2, 3});
  std::vector<int> seen;
  list.RemoveIf([&](auto e) {
    const int label = TypeParam::LabelOf(e);  // before growth moves a value list's slots
    seen.push_back(label);
    if (seen.size() == 1) TypeParam::Label(list.AppendEmpty(), 4);
    return label % 2 == 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(this->Labels(list), (std::vector<int>{1, 3}));

  auto other = this->Make({});
  EXPECT_DEATH(list.RemoveIf([&](auto e) {
    if (TypeParam::LabelOf(e) == 3) list.MoveAndAppendTo(other);
    return false;
  }),
               "took elements away");
}

// The same after an element was removed, when the elements behind the
// current one are about to close up: appending stays fine, also from another
// thread that the function waits for, and the new elements are visited too;
// taking elements away aborts.
TYPED_TEST(ListTest, RemoveIfWhoseFunctionChangesTheListAfterARemoval) {
  for (const ChangeSite& site : kChangeSites) {
    SCOPED_TRACE(site.name);
    auto grown = this->Make({1, 2, 3});
    std::vector<int> seen;
    grown.RemoveIf([&](auto e) {
      const int label = TypeParam::LabelOf(e);
      seen.push_back(label);
      if (label == 2) site.run([&] { TypeParam::Label(grown.AppendEmpty(), 4); });
      return label == 1;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(this->Labels(grown), (std::vector<int>{2, 3, 4}));
  }

  auto emptied = this->Make({1, 2, 3});
  auto other = this->Make({});
  EXPECT_DEATH(emptied.RemoveIf([&](auto e) {
    const int label = TypeParam::LabelOf(e);
    if (label == 2) emptied.MoveAndAppendTo(other);
    return label == 1;
  }),
               "took elements away");

  // A nested RemoveIf that would take the last element away.
  auto shortened = this->Make({1, 2, 3, 4});
  EXPECT_DEATH(shortened.RemoveIf([&](auto e) {
    const int label = TypeParam::LabelOf(e);
    if (label == 3) shortened.RemoveIf([](auto n) { return TypeParam::LabelOf(n) == 4; });
    return label == 1;
  }),
               "took elements away");
}

// A predicate that throws leaves only whole elements behind: those it had
// chosen to remove are gone, the others (the one it threw at included) stay
// in their order, and the exception reaches the caller.
TYPED_TEST(ListTest, RemoveIfWhoseFunctionThrowsLeavesWholeElements) {
  struct Case {
    const char* name;
    std::vector<int> remove;
    int throw_at;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"one removed before the throw", {0}, 2, {1, 2, 3}},
      {"removed and kept before the throw", {1}, 3, {0, 2, 3}},
      {"two removed before the throw", {0, 1}, 3, {2, 3}},
      {"at the first element", {}, 0, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = this->Make({0, 1, 2, 3});
    EXPECT_THROW(list.RemoveIf([&](auto e) {
      const int label = TypeParam::LabelOf(e);
      if (label == c.throw_at) throw std::runtime_error("predicate");
      return std::find(c.remove.begin(), c.remove.end(), label) != c.remove.end();
    }),
                 std::runtime_error);
    ASSERT_EQ(list.Len(), static_cast<int64_t>(c.want.size()));
    EXPECT_EQ(this->Labels(list), c.want);
    auto copy = this->Make({});
    list.CopyTo(copy);
    EXPECT_EQ(this->Labels(copy), c.want);
  }
}

// While RemoveIf runs, its function may read the list, every slot included,
// and grow it; the elements it appends are visited too.
TYPED_TEST(ListTest, RemoveIfWhoseFunctionReadsAndGrowsTheList) {
  auto list = this->Make({1, 2, 3});
  auto more = this->Make({4});
  auto read = this->Make({});
  std::vector<int> seen;
  list.RemoveIf([&](auto e) {
    const int label = TypeParam::LabelOf(e);  // before growth moves a value list's slots
    seen.push_back(label);
    if (label == 3) {  // element 2 is kept, so slot 1 has been written to already
      for (int64_t i = 0; i < list.Len(); ++i) static_cast<void>(TypeParam::LabelOf(list.At(i)));
      list.CopyTo(read);
      list.EnsureCapacity(list.Len() + 10);
      more.MoveAndAppendTo(list);
    }
    return label == 1;
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(this->Labels(list), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(read.Len(), 3);
}

// While RemoveIf runs, an operation that would take elements out of the
// list or overwrite them aborts at once, whatever it would have left behind,
// also when the function has another thread make it and waits for it.
TYPED_TEST(ListTest, RemoveIfWhoseFunctionTakesElementsAwayAbortsAtTheChange) {
  using List = typename TestFixture::List;
  struct Case {
    const char* name;
    std::function<void(List list, List other)> change;
  };
  const Case cases[] = {
      {"a RemoveIf that removes nothing",
       [](List list, List) { list.RemoveIf([](auto) { return false; }); }},
      {"one removed, one appended",
       [](List list, List) {
         list.RemoveIf([](auto e) { return TypeParam::LabelOf(e) == 3; });
         TypeParam::Label(list.AppendEmpty(), 4);
       }},
      {"moved away, as many appended",
       [](List list, List other) {
         const int64_t n = list.Len();
         list.MoveAndAppendTo(other);
         for (int64_t i = 0; i < n; ++i) list.AppendEmpty();
       }},
      {"a copy into it", [](List list, List other) { other.CopyTo(list); }},
  };
  for (const ChangeSite& site : kChangeSites) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + site.name);
      auto list = this->Make({1, 2, 3});
      auto other = this->Make({7, 8, 9});
      EXPECT_DEATH(list.RemoveIf([&](auto e) {
        if (TypeParam::LabelOf(e) == 2) {
          site.run([&] { ChangeThatAborts([&] { c.change(list, other); }); });
        }
        return TypeParam::LabelOf(e) == 1;
      }),
                   "RemoveIf's function took elements away from the list");
    }
  }
}

TYPED_TEST(ListTest, AtOutOfRangeAborts) {
  auto list = this->Make({1, 2});
  EXPECT_DEATH(list.At(-1), "list index out of range");
  EXPECT_DEATH(list.At(2), "list index out of range");
  EXPECT_DEATH(typename TestFixture::List().Len(), "views no record");
}

TYPED_TEST(ListTest, HandlesAreEqualByIdentity) {
  auto list = this->Make({1, 1});
  EXPECT_EQ(list.At(0), list.At(0));
  EXPECT_NE(list.At(0), list.At(1));
  EXPECT_EQ(std::hash<typename TestFixture::Elem>{}(list.At(0)),
            std::hash<typename TestFixture::Elem>{}(list.At(0)));
  EXPECT_EQ(list, typename TestFixture::List(list.orig));
  EXPECT_NE(list, this->Make({1, 1}));
}

// Element handles of pointer lists follow their records.
template <class Traits>
class PtrListTest : public ListTest<Traits> {};
using PtrFamilies =
    ::testing::Types<ItemPtrFamily, NumberDataPointFamily, SpanFamily, MetricFamily>;
TYPED_TEST_SUITE(PtrListTest, PtrFamilies);

TYPED_TEST(PtrListTest, MovedElementsKeepTheirRecords) {
  auto dest = this->Make({9});
  auto src = this->Make({1, 2});
  const auto first = src.At(0);
  src.MoveAndAppendTo(dest);
  EXPECT_EQ(dest.At(1), first);
  EXPECT_EQ(TypeParam::LabelOf(first), 1);

  const auto before = dest.At(2);
  dest.EnsureCapacity(100);
  EXPECT_EQ(dest.At(2), before);
  dest.RemoveIf([](auto e) { return TypeParam::LabelOf(e) == 9; });
  EXPECT_EQ(dest.At(1), before);
}

TYPED_TEST(PtrListTest, SortIsStableAndChains) {
  // Labels: tens digit is the key, ones digit the original order.
  auto list = this->Make({21, 10, 22, 11, 23});
  const auto moved = list.At(0);
  const auto same = list.Sort(
      [](auto a, auto b) { return TypeParam::LabelOf(a) / 10 < TypeParam::LabelOf(b) / 10; });
  EXPECT_EQ(same, list);
  EXPECT_EQ(this->Labels(list), (std::vector<int>{10, 11, 21, 22, 23}));
  EXPECT_EQ(list.At(2), moved);
  this->Make({}).Sort([](auto, auto) { return true; });  // empty: nothing to do
}

// A comparator that is not a strict weak ordering gives some order, but
// every element stays in the list exactly once and nothing outside the list
// is touched (the address sanitizer checks the latter).
TYPED_TEST(PtrListTest, SortWithAnyComparatorKeepsEveryElementOnce) {
  std::vector<int> labels(300);
  for (size_t i = 0; i < labels.size(); ++i) labels[i] = static_cast<int>(i % 97);
  std::mt19937 rng(20240611);
  int calls = 0;
  struct Case {
    const char* name;
    std::function<bool(int, int)> less;
    int rounds;  // random answers reach outside only now and then
  };
  const Case cases[] = {
      {"random answers", [&](int, int) { return (rng() & 1) != 0; }, 40},
      {"always true", [](int, int) { return true; }, 1},
      {"reversed on every other call",
       [&](int a, int b) { return (++calls % 2 == 0) ? a < b : b < a; }, 4},
      {"greater or equal", [](int a, int b) { return a >= b; }, 1},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE(c.name);
      auto list = this->Make(labels);
      std::unordered_multiset<typename TestFixture::Elem> before;
      for (int64_t i = 0; i < list.Len(); ++i) before.insert(list.At(i));
      list.Sort(
          [&](auto a, auto b) { return c.less(TypeParam::LabelOf(a), TypeParam::LabelOf(b)); });
      ASSERT_EQ(list.Len(), static_cast<int64_t>(labels.size()));
      std::unordered_multiset<typename TestFixture::Elem> after;
      for (int64_t i = 0; i < list.Len(); ++i) after.insert(list.At(i));
      EXPECT_EQ(after, before);
      std::vector<int> got = this->Labels(list);
      std::vector<int> want = labels;
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
    }
  }

  // A proper ordering over the same elements: sorted, and stable.
  auto list = this->Make(labels);
  std::vector<typename TestFixture::Elem> original;
  for (int64_t i = 0; i < list.Len(); ++i) original.push_back(list.At(i));
  list.Sort([](auto a, auto b) { return TypeParam::LabelOf(a) < TypeParam::LabelOf(b); });
  std::vector<typename TestFixture::Elem> want = original;
  std::stable_sort(want.begin(), want.end(),
                   [](auto a, auto b) { return TypeParam::LabelOf(a) < TypeParam::LabelOf(b); });
  for (int64_t i = 0; i < list.Len(); ++i) EXPECT_EQ(list.At(i), want[static_cast<size_t>(i)]);
}

TYPED_TEST(PtrListTest, SortWhoseComparatorChangesTheListAborts) {
  auto list = this->Make({3, 1, 2});
  EXPECT_DEATH(list.Sort([&](auto a, auto b) {
    if (list.Len() == 3) list.AppendEmpty();
    return TypeParam::LabelOf(a) < TypeParam::LabelOf(b);
  }),
               "Sort's function changed the list");
}

// A comparator that throws leaves the list as it was.
TYPED_TEST(PtrListTest, SortWhoseComparatorThrowsLeavesTheList) {
  auto list = this->Make({5, 3, 4, 1, 2});
  std::vector<typename TestFixture::Elem> before;
  for (int64_t i = 0; i < list.Len(); ++i) before.push_back(list.At(i));
  int calls = 0;
  EXPECT_THROW(list.Sort([&](auto a, auto b) {
    if (++calls == 4) throw std::runtime_error("comparator");
    return TypeParam::LabelOf(a) < TypeParam::LabelOf(b);
  }),
               std::runtime_error);
  ASSERT_EQ(list.Len(), 5);
  for (int64_t i = 0; i < list.Len(); ++i) EXPECT_EQ(list.At(i), before[static_cast<size_t>(i)]);
  EXPECT_EQ(this->Labels(list), (std::vector<int>{5, 3, 4, 1, 2}));
}

// While Sort runs, its comparator may read the list; any change to it aborts
// at once, before the sort could hand the comparator a record that the change
// freed or moved, also when the comparator has another thread make it and
// waits for it.
TYPED_TEST(PtrListTest, SortWhoseComparatorChangesTheListAbortsAtTheChange) {
  using List = typename TestFixture::List;
  struct Case {
    const char* name;
    std::function<void(List list, List other)> change;
  };
  const Case cases[] = {
      {"one removed, one appended",
       [](List list, List) {
         list.RemoveIf([](auto e) { return TypeParam::LabelOf(e) == 1; });
         list.AppendEmpty();
       }},
      {"moved into a list that dies, as many appended",
       [](List list, List) {
         typename TypeParam::Field local;
         const int64_t n = list.Len();
         list.MoveAndAppendTo(List(&local));
         for (int64_t i = 0; i < n; ++i) list.AppendEmpty();
       }},
      {"a RemoveIf that removes nothing",
       [](List list, List) { list.RemoveIf([](auto) { return false; }); }},
      {"a copy into it", [](List list, List other) { other.CopyTo(list); }},
      {"an append", [](List list, List) { list.AppendEmpty(); }},
      {"more capacity", [](List list, List) { list.EnsureCapacity(100); }},
      {"elements moved into it", [](List list, List other) { other.MoveAndAppendTo(list); }},
      {"a sort of its own", [](List list, List) { list.Sort([](auto, auto) { return false; }); }},
  };
  for (const ChangeSite& site : kChangeSites) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + site.name);
      auto list = this->Make({3, 1, 2});
      auto other = this->Make({7, 8, 9});
      EXPECT_DEATH(list.Sort([&](auto a, auto b) {
        site.run([&] { ChangeThatAborts([&] { c.change(list, other); }); });
        return TypeParam::LabelOf(a) < TypeParam::LabelOf(b);
      }),
                   "Sort's function changed the list");
    }
  }

  // Reading stays allowed, copies out of the list included, on either thread.
  for (const ChangeSite& site : kChangeSites) {
    SCOPED_TRACE(site.name);
    auto list = this->Make({3, 1, 2});
    auto read = this->Make({});
    list.Sort([&](auto a, auto b) {
      site.run([&] {
        list.CopyTo(read);
        static_cast<void>(list.At(list.Len() - 1));
      });
      return TypeParam::LabelOf(a) < TypeParam::LabelOf(b);
    });
    EXPECT_EQ(this->Labels(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(this->Labels(read), (std::vector<int>{3, 1, 2}));
  }
}

// The other families of the trace and log trees: the same template, so only
// their zero records and element copies.
template <class Traits>
class TraceLogListTest : public ListTest<Traits> {};
using TraceLogFamilies = ::testing::Types<
    TextLabelFamily<SpanEventSlice, &SpanEvent::Name, &SpanEvent::SetName>,
    TextLabelFamily<SpanLinkSlice, &SpanLink::TraceState, &SpanLink::SetTraceState>,
    TextLabelFamily<InstrumentationLibrarySpansSlice, &InstrumentationLibrarySpans::SchemaUrl,
                    &InstrumentationLibrarySpans::SetSchemaUrl>,
    TextLabelFamily<ResourceSpansSlice, &ResourceSpans::SchemaUrl, &ResourceSpans::SetSchemaUrl>,
    TextLabelFamily<LogRecordSlice, &LogRecord::Name, &LogRecord::SetName>,
    TextLabelFamily<InstrumentationLibraryLogsSlice, &InstrumentationLibraryLogs::SchemaUrl,
                    &InstrumentationLibraryLogs::SetSchemaUrl>,
    TextLabelFamily<ResourceLogsSlice, &ResourceLogs::SchemaUrl, &ResourceLogs::SetSchemaUrl>>;
TYPED_TEST_SUITE(TraceLogListTest, TraceLogFamilies);

TYPED_TEST(TraceLogListTest, AppendEmptyAndElementCopy) {
  auto list = this->Make({});
  const auto a = list.AppendEmpty();
  EXPECT_TRUE(TypeParam::IsZero(a));
  const auto b = list.AppendEmpty();
  TypeParam::Label(a, 7);
  a.CopyTo(b);
  EXPECT_EQ(*b.orig, *a.orig);
  EXPECT_NE(a, b);
  a.CopyTo(a);
  EXPECT_EQ(this->Labels(list), (std::vector<int>{7, 7}));
}

// Element handles of value lists view slots: growth leaves them behind.
TEST(ValueListTest, GrowthReplacesTheSlots) {
  ItemValueFamily::Field field;
  ItemValueFamily::List list(&field);
  const auto old = list.AppendEmpty();
  ASSERT_EQ(field.capacity(), 1u);
  list.AppendEmpty();
  EXPECT_NE(old, list.At(0));
}

// An array's elements moved into a list that one of them holds would end up
// owning themselves: the move aborts before anything moves, whether that
// list has storage of its own or not, and at any depth. The other way round
// (an inner list into a list that holds it) is an ordinary move.
TEST(ValueListTest, MoveIntoAListInsideOneOfTheMovedElementsAborts) {
  testing::ValueStore vs;
  const AttributeValue direct = vs.Array({vs.Int(1), vs.Array({})});
  EXPECT_DEATH(direct.SliceVal().MoveAndAppendTo(direct.SliceVal().At(1).SliceVal()),
               "inside one of the moved elements");
  const AttributeValue deep =
      vs.Array({vs.Int(1), vs.Map({{"m", vs.Array({vs.Int(2), vs.Array({vs.Int(3)})})}})});
  const AttributeValueSlice inner =
      deep.SliceVal().At(1).MapVal().Get("m").first.SliceVal().At(1).SliceVal();
  EXPECT_DEATH(deep.SliceVal().MoveAndAppendTo(inner), "inside one of the moved elements");
  EXPECT_EQ(deep.SliceVal().Len(), 2);

  const AttributeValue outer = vs.Array({vs.Array({vs.Int(5)}), vs.Int(6)});
  outer.SliceVal().At(0).SliceVal().MoveAndAppendTo(outer.SliceVal());
  ASSERT_EQ(outer.SliceVal().Len(), 3);
  EXPECT_EQ(outer.SliceVal().At(0).SliceVal().Len(), 0);
  EXPECT_EQ(outer.SliceVal().At(2).IntVal(), 5);
}

// The array value that holds a list under RemoveIf (here the value of an
// entry of an outer map), overwritten by the function with a copy (CopyTo
// into it, or the map's update of its entry with a value): whatever the
// source, that aborts at the change, before the list's storage is freed or
// refilled.
TEST(ValueListTest, OverwritingTheValueThatHoldsAListUnderRemoveIfAborts) {
  using testing::ValueStore;
  struct Case {
    const char* name;
    std::function<void(ValueStore& vs, AttributeValue outer, AttributeValue holder)> change;
  };
  const Case cases[] = {
      {"a copy of an array with a container",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) {
         vs.Array({vs.Int(7)}).CopyTo(holder);
       }},
      {"a copy of an empty array with a container",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) { vs.Array({}).CopyTo(holder); }},
      {"a copy of an array without a container",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) {
         vs.ArrayWithoutContainer().CopyTo(holder);
       }},
      {"a copy of an integer",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) { vs.Int(7).CopyTo(holder); }},
      {"a copy of a text",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) {
         vs.Str(std::string(40, 's')).CopyTo(holder);
       }},
      {"a copy of bytes",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) {
         vs.Bytes(protort::Slice<uint8_t>{1, 2}).CopyTo(holder);
       }},
      {"a copy of an empty value",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) { vs.Empty().CopyTo(holder); }},
      {"a copy of a map",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) {
         vs.Map({{"k", vs.Int(7)}}).CopyTo(holder);
       }},
      {"a copy of a map without a container",
       [](ValueStore& vs, AttributeValue, AttributeValue holder) {
         vs.MapWithoutContainer().CopyTo(holder);
       }},
      {"a copy of one of its own elements",
       [](ValueStore&, AttributeValue, AttributeValue holder) {
         holder.SliceVal().At(2).CopyTo(holder);
       }},
      {"a copy of the map that holds it",
       [](ValueStore&, AttributeValue outer, AttributeValue holder) { outer.CopyTo(holder); }},
      {"an update of its entry with a value",
       [](ValueStore& vs, AttributeValue outer, AttributeValue) {
         outer.MapVal().Update("h", vs.Int(7));
       }},
      {"an upsert of its entry with a value",
       [](ValueStore& vs, AttributeValue outer, AttributeValue) {
         outer.MapVal().Upsert("h", vs.Str("s"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValueStore vs;
    const AttributeValue outer =
        vs.Map({{"a", vs.Int(0)}, {"h", vs.Array({vs.Int(1), vs.Int(2), vs.Int(3)})}});
    const AttributeValue holder = outer.MapVal().Get("h").first;
    EXPECT_DEATH(holder.SliceVal().RemoveIf([&](AttributeValue e) {
      if (e.IntVal() == 2) ChangeThatAborts([&] { c.change(vs, outer, holder); });
      return e.IntVal() == 1;
    }),
                 "RemoveIf's function took elements away from the list");
  }
}

// A meeting point of the threads of a test: Arrive counts one thread in,
// Await waits until n have arrived, or the bound has passed (false).
class Rendezvous {
 public:
  void Arrive() {
    const std::lock_guard lock(mu_);
    ++arrived_;
    cv_.notify_all();
  }
  bool Await(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kThreadBound, [&] { return arrived_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int arrived_ = 0;
};

template <class List>
void AppendInts(List list, const std::vector<int>& values) {
  for (int v : values) list.AppendEmpty().SetIntVal(v);
}

template <class List>
std::vector<int> IntsOf(List list) {
  std::vector<int> out;
  for (int64_t i = 0; i < list.Len(); ++i) out.push_back(static_cast<int>(list.At(i).IntVal()));
  return out;
}

bool IsEven(int v) { return v % 2 == 0; }

// While one thread sorts a list and another runs RemoveIf on a list (each
// nesting a RemoveIf or Sort of another list of its own and the RemoveIf
// growing its list), a third changes lists of its own in every way: nobody
// aborts and every list ends as its own operations left it.
TEST(ListsInUseTest, ListsOfOtherThreadsAreNotDisturbed) {
  using PointField = std::vector<std::unique_ptr<proto::metrics::v1::NumberDataPoint>>;
  using ValueField = std::vector<proto::common::v1::AnyValue>;
  Rendezvous inside;   // the sorter and the remover are in their functions
  Rendezvous changed;  // the changer is done
  constexpr int kRounds = 200;

  std::jthread sorter([&] {
    PointField field;
    PointField nested_field;
    const NumberDataPointSlice list(&field);
    const NumberDataPointSlice nested(&nested_field);
    AppendInts(list, {5, 3, 4, 1, 2});
    AppendInts(nested, {1, 2, 3, 4});
    bool first = true;
    list.Sort([&](NumberDataPoint a, NumberDataPoint b) {
      if (first) {
        first = false;
        nested.RemoveIf([](NumberDataPoint e) { return IsEven(static_cast<int>(e.IntVal())); });
        inside.Arrive();
        EXPECT_TRUE(changed.Await(1));
      }
      return a.IntVal() < b.IntVal();
    });
    EXPECT_EQ(IntsOf(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(IntsOf(nested), (std::vector<int>{1, 3}));
  });

  std::jthread remover([&] {
    ValueField field;
    PointField nested_field;
    const AttributeValueSlice list(&field);
    const NumberDataPointSlice nested(&nested_field);
    AppendInts(list, {1, 2, 3, 4});
    AppendInts(nested, {3, 1, 2});
    std::vector<int> seen;
    list.RemoveIf([&](AttributeValue e) {
      const int v = static_cast<int>(e.IntVal());
      seen.push_back(v);
      if (v == 1) {
        nested.Sort([](NumberDataPoint a, NumberDataPoint b) { return a.IntVal() < b.IntVal(); });
        list.AppendEmpty().SetIntVal(6);
        inside.Arrive();
        EXPECT_TRUE(changed.Await(1));
      }
      return IsEven(v);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(IntsOf(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(IntsOf(nested), (std::vector<int>{1, 2, 3}));
  });

  std::jthread changer([&] {
    EXPECT_TRUE(inside.Await(2));
    for (int round = 0; round < kRounds; ++round) {
      PointField points_field;
      PointField moved_field;
      ValueField values_field;
      ValueField copy_field;
      const NumberDataPointSlice points(&points_field);
      const NumberDataPointSlice moved(&moved_field);
      const AttributeValueSlice values(&values_field);
      const AttributeValueSlice copy(&copy_field);
      points.EnsureCapacity(2);
      AppendInts(points, {4, 3, 2, 1});
      points.RemoveIf([](NumberDataPoint e) { return e.IntVal() == 3; });
      points.Sort([](NumberDataPoint a, NumberDataPoint b) { return a.IntVal() < b.IntVal(); });
      points.MoveAndAppendTo(moved);
      AppendInts(values, {1, 2, 3});
      values.RemoveIf([](AttributeValue e) { return e.IntVal() == 2; });
      values.CopyTo(copy);
      values.MoveAndAppendTo(copy);
      EXPECT_EQ(IntsOf(moved), (std::vector<int>{1, 2, 4}));
      EXPECT_EQ(IntsOf(copy), (std::vector<int>{1, 3, 1, 3}));
      EXPECT_EQ(points.Len(), 0);
    }
    changed.Arrive();
  });
}

}  // namespace
}  // namespace ambrel::pdata
