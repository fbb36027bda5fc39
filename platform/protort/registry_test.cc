/*
 * Checks the registry against a test schema and the options schema: the order in which things are
 * registered, look-ups by exact name, and the abort on a duplicate. Each test builds its own
 * Registry, so one test's registrations cannot affect another's.
 */
#include "platform/protort/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/protort/options.h"
#include "platform/protort/testing/test_schema.h"

namespace ambrel::protort {
namespace {

// Flattens the entry list to strings such as "enum ambrel.protort.test.Color", so that one
// comparison covers kind, name and order, and a failure prints readable text.
std::vector<std::string> Entries(const Registry& r) {
  std::vector<std::string> out;
  for (const Registry::Entry& e : r.entries()) {
    const char* kind = e.kind == Registry::Kind::kEnum     ? "enum "
                       : e.kind == Registry::Kind::kRecord ? "record "
                                                           : "file ";
    out.push_back(kind + std::string(e.name));
  }
  return out;
}

TEST(RegistryTest, RegistersImportsFirstThenEnumsRecordsAndFileOnce) {
  Registry r;
  test::RegisterSchema(r);
  test::RegisterSchema(r);
  EXPECT_EQ(Entries(r), (std::vector<std::string>{
                            "file ambrel/protort/options.proto",
                            "enum ambrel.protort.test.Color",
                            "enum ambrel.protort.test.Sample_Inner_Mode",
                            "record ambrel.protort.test.Leaf",
                            "record ambrel.protort.test.Sample",
                            "record ambrel.protort.test.Sample.Inner",
                            "record ambrel.protort.test.Old",
                            "record ambrel.protort.test.Node",
                            "file ambrel/protort/test/test.proto",
                        }));
}

TEST(RegistryTest, LooksUpByFullName) {
  Registry r;
  test::RegisterSchema(r);
  EXPECT_EQ(r.FindRecord("ambrel.protort.test.Sample.Inner"), &test::Sample_Inner::ProtoInfo());
  // Records are keyed by the dotted name and enumerations by the underscore one, so each spelling
  // fails in the other's table. A bare short name fails too, since look-ups match the whole key.
  EXPECT_EQ(r.FindRecord("ambrel.protort.test.Sample_Inner"), nullptr);
  EXPECT_EQ(r.FindRecord("Sample"), nullptr);
  EXPECT_EQ(r.FindEnum("ambrel.protort.test.Sample_Inner_Mode"),
            &ProtoEnumInfo(test::Sample_Inner_Mode{}));
  EXPECT_EQ(r.FindEnum("ambrel.protort.test.Sample.Inner.Mode"), nullptr)
      << "enumerations are registered under their underscore names only";
  EXPECT_EQ(r.EnumValueByName("ambrel.protort.test.Color", "COLOR_DEEP"), -2);
  // An unknown value in a known enumeration and an unknown enumeration (Colour, not Color) both
  // give nothing.
  EXPECT_EQ(r.EnumValueByName("ambrel.protort.test.Color", "COLOR_BLUE"), std::nullopt);
  EXPECT_EQ(r.EnumValueByName("ambrel.protort.test.Colour", "COLOR_RED"), std::nullopt);
  EXPECT_EQ(r.FindFile("ambrel/protort/test/test.proto"), &test::File());
  EXPECT_EQ(r.FindFile(options::kPath), &options::File());
}

TEST(RegistryDeathTest, RegisteringANameTwiceAborts) {
  Registry r;
  // Goes to RegisterRecord directly, because schema registration is idempotent and a repeat of it
  // would not abort.
  r.RegisterRecord(test::Leaf::ProtoInfo());
  EXPECT_DEATH(r.RegisterRecord(test::Leaf::ProtoInfo()), "registered twice");
}

}  // namespace
}  // namespace ambrel::protort
