/*
 * Checks how component IDs are written, parsed, ordered and hashed. The first test sets the name
 * through ReceiverSettings, since NewComponentID fills in only the type.
 */
#include "config/componentid.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "config/receiver.h"

namespace ambrel::config {
namespace {

TEST(ComponentIDTest, TextForm) {
  ReceiverSettings settings = NewReceiverSettings(NewComponentID("postgresql"));
  EXPECT_EQ(settings.ID().String(), "postgresql");
  settings.SetIDName("primary");
  EXPECT_EQ(settings.ID().String(), "postgresql/primary");
  EXPECT_EQ(settings.ID().Type(), "postgresql");
  EXPECT_EQ(settings.ID().Name(), "primary");
  EXPECT_FALSE(settings.Validate());
}

TEST(ComponentIDTest, UnmarshalText) {
  struct Case {
    std::string_view text;
    std::string type, name, err;
  };
  const Case cases[] = {
      {"", "", "keep", "id must not be empty"},
      {"   ", "", "keep", "id must not be empty"},
      {"postgresql", "postgresql", "keep", ""},
      {"/name", "", "keep", "in \"/name\" id: the part before / should not be empty"},
      {"type/", "type", "", "in \"type/\" id: the part after / should not be empty"},
      {"type/ \t", "type", "", "in \"type/ \\t\" id: the part after / should not be empty"},
      {"a/b/c", "a", "b/c", ""},
      {" a / b ", "a", "b", ""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    ComponentID id;
    // Starting from type "old" and name "keep" shows which parts a parse overwrites: "postgresql"
    // leaves "keep" in place, while "type/" empties the name even though it fails.
    ASSERT_FALSE(id.UnmarshalText("old/keep"));
    Error err = id.UnmarshalText(tc.text);
    // Successful rows expect an empty message, which is what an error value without an error
    // gives.
    EXPECT_EQ(err.message(), tc.err);
    EXPECT_EQ(id.Type(), tc.type) << "the type is stored before any check";
    EXPECT_EQ(id.Name(), tc.name) << "the name is written only when the text holds a slash";
  }
}

TEST(ComponentIDTest, OrderedAndHashable) {
  ComponentID a = NewComponentID("a"), b = NewComponentID("b"), a2 = NewComponentID("a");
  EXPECT_EQ(a, a2);
  // The defaulted comparison goes by type first and then by name; here the names are empty, so the
  // type decides.
  EXPECT_LT(a, b);
  std::unordered_set<ComponentID> set{a, b, a2};
  // a2 equals a and must hash alike, so three insertions leave two elements.
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace ambrel::config
