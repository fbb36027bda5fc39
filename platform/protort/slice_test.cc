/*
 * Pins down the sharing rules of Slice: null against empty, elements shared by copies, storage
 * split off on append, and the abort on a bad index.
 */
#include "platform/protort/slice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ambrel::protort {
namespace {

TEST(SliceTest, NullIsDistinctFromEmpty) {
  Slice<uint8_t> null;
  Slice<uint8_t> empty = Slice<uint8_t>::Make(0);
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(null.empty());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(null.data(), nullptr);
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null == Slice<uint8_t>());
  EXPECT_TRUE(empty == Slice<uint8_t>(std::vector<uint8_t>{}));
}

TEST(SliceTest, CopiesShareElementsButNotAppends) {
  Slice<uint64_t> a{1, 2, 3};
  Slice<uint64_t> b = a;
  EXPECT_TRUE(a.SharesWith(b));
  b[0] = 7;
  EXPECT_EQ(a[0], 7u) << "an element written through one holder is seen through the other";

  // With two holders the append copies the storage first, so the later write to b[1] leaves a[1]
  // at 2.
  b.push_back(4);
  EXPECT_FALSE(a.SharesWith(b));
  EXPECT_EQ(a.size(), 3u) << "the other holder keeps its length";
  EXPECT_EQ(b.size(), 4u);
  b[1] = 9;
  EXPECT_EQ(a[1], 2u);

  // Appending to a null Slice creates its storage.
  Slice<uint64_t> grown;
  grown.push_back(1);
  EXPECT_FALSE(grown.IsNull());
  EXPECT_EQ(grown, (Slice<uint64_t>{1}));
}

TEST(SliceDeathTest, IndexOutOfRangeAborts) {
  Slice<uint8_t> s{1};
  // Index 1 equals the size, the first index out of range.
  EXPECT_DEATH((void)s[1], "Slice index out of range");
}

}  // namespace
}  // namespace ambrel::protort
