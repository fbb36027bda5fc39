/*
 * Checks copying and moving through the Resource and InstrumentationLibrary handles, over records
 * that the tests keep on the stack. Values go in through a handle or straight into the record, and
 * the dropped-attributes count is read from the record because Resource has no accessor for it. A
 * handle only points at its record, so the records must outlive the handles made from them.
 */
#include "model/pdata/resource.h"

#include <gtest/gtest.h>

#include "model/pdata/instrumentation_library.h"

namespace ambrel::pdata {
namespace {

namespace resv1 = proto::resource::v1;
namespace comv1 = proto::common::v1;

TEST(ResourceTest, CopyLeavesTheDroppedCountMoveCarriesIt) {
  struct Case {
    const char* name;
    bool move;
    uint32_t want_dropped;
  };
  // The records start with the counts 7 and 3, so the result tells the two paths apart: a copy
  // leaves 3 in dst, a move brings 7.
  for (const Case& c : {Case{"copy", false, 3}, Case{"move", true, 7}}) {
    resv1::Resource src_rec, dst_rec;
    src_rec.DroppedAttributesCount = 7;
    dst_rec.DroppedAttributesCount = 3;
    const Resource src(&src_rec), dst(&dst_rec);
    src.Attributes().InsertString("b", "1");
    src.Attributes().InsertInt("a", 2);
    dst.Attributes().InsertBool("old", true);

    if (c.move) {
      src.MoveTo(dst);
    } else {
      src.CopyTo(dst);
    }
    EXPECT_EQ(dst_rec.DroppedAttributesCount, c.want_dropped) << c.name;
    // The two source entries replace "old"; adding to it would give 3.
    ASSERT_EQ(dst.Attributes().Len(), 2) << c.name;
    // "b" was inserted first and stays first: the list keeps insertion order and is not sorted by
    // key.
    EXPECT_EQ(dst_rec.Attributes[0].Key, "b");
    EXPECT_EQ(dst_rec.Attributes[1].Key, "a");
    if (c.move) {
      EXPECT_EQ(src_rec.DroppedAttributesCount, 0u);
      // Capacity, not just length, shows that the storage is gone too.
      EXPECT_EQ(src_rec.Attributes.capacity(), 0u);
    } else {
      EXPECT_EQ(src.Attributes().Len(), 2);
    }
  }
}

TEST(ResourceTest, MoveOntoItselfAndSharedViews) {
  resv1::Resource rec;
  rec.DroppedAttributesCount = 4;
  const Resource r(&rec);
  r.Attributes().InsertString("k", "v");
  // Moving and then clearing the source without a check for the same record would lose the count
  // and the entry.
  r.MoveTo(r);
  EXPECT_EQ(rec.DroppedAttributesCount, 4u);
  EXPECT_EQ(r.Attributes().Len(), 1);

  // Every handle onto the record sees an insert.
  Resource(&rec).Attributes().InsertInt("n", 1);
  EXPECT_EQ(r.Attributes().Len(), 2);
  EXPECT_EQ(r, Resource(&rec));
}

TEST(InstrumentationLibraryTest, NamesCopyAndMove) {
  comv1::InstrumentationLibrary a_rec, b_rec;
  const InstrumentationLibrary a(&a_rec), b(&b_rec);
  EXPECT_EQ(a.Name(), "");
  EXPECT_EQ(a.Version(), "");
  a.SetName("ambreld/postgresql");
  b.SetName("other");
  b.SetVersion("1.0");

  a.CopyTo(b);  // an empty version empties the destination's
  EXPECT_EQ(b.Name(), "ambreld/postgresql");
  EXPECT_EQ(b.Version(), "");

  a.SetVersion("2");
  a.MoveTo(a);
  EXPECT_EQ(a.Version(), "2");
  a.MoveTo(b);
  EXPECT_EQ(b.Name(), "ambreld/postgresql");
  EXPECT_EQ(b.Version(), "2");
  EXPECT_EQ(a.Name(), "");
  EXPECT_EQ(a.Version(), "");
}

}  // namespace
}  // namespace ambrel::pdata
