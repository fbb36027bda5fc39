// Allocation counts of the operations that must not allocate: the executable
// replaces the global operator new with a counting one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "model/pdata/attribute_map.h"
#include "model/pdata/attribute_value.h"

namespace {
bool counting = false;
int64_t allocations = 0;
}  // namespace

// g++ sees free() meet the pointer of an operator new once both are inlined,
// which is what these replacements are meant to do.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ambrel::pdata {
namespace {

// The number of allocations that f makes.
template <class F>
int64_t Allocations(F&& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

TEST(AllocationTest, ListsAndAttributes) {
  AttributeValueSlice list = NewAttributeValueSlice();
  for (int i = 0; i < 4; ++i) list.AppendEmpty().SetIntVal(i);
  AttributeMap map = NewAttributeMap();
  map.InsertString("name", "value");
  map.InsertInt("n", 1);

  EXPECT_EQ(Allocations([&] {
              int64_t sum = 0;
              for (int64_t i = 0; i < list.Len(); ++i) sum += list.At(i).IntVal();
              sum += map.Len() + map.Get("n").first.IntVal();
              sum += static_cast<int64_t>(map.Get("name").first.StringVal().size());
              map.Range([&](const std::string& k, AttributeValue) {
                sum += static_cast<int64_t>(k.size());  // short keys: no copy allocates
                return true;
              });
              EXPECT_EQ(sum, 6 + 2 + 1 + 5 + 5);
            }),
            0);

  AttributeValueSlice empty = NewAttributeValueSlice();
  EXPECT_EQ(Allocations([&] { list.MoveAndAppendTo(empty); }), 0);
  EXPECT_EQ(empty.Len(), 4);
  EXPECT_EQ(Allocations([&] { empty.EnsureCapacity(100); }), 1);
  EXPECT_EQ(Allocations([&] { map.EnsureCapacity(8); }), 1);
  EXPECT_EQ(Allocations([&] { map.InsertString("k2", "short"); }), 0);
}

}  // namespace
}  // namespace ambrel::pdata
