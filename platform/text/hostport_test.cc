/*
 * Checks address splitting with a table of accepted and rejected forms, then joining, then one
 * round trip through both. Rejected rows give the whole message, because the fault is told apart
 * by its text alone.
 */
#include "platform/text/hostport.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

TEST(HostPortTest, Split) {
  struct Case {
    std::string_view in;
    std::string_view host;
    std::string_view port;
    // Empty means the split succeeds; host and port are then what the row expects.
    std::string_view err;
  } cases[] = {
      {"localhost:5432", "localhost", "5432", ""},
      {":5432", "", "5432", ""},
      {"host:", "host", "", ""},
      {"[::1]:5432", "::1", "5432", ""},
      {"[fe80::1%eth0]:80", "fe80::1%eth0", "80", ""},
      {"[host]:http", "host", "http", ""},
      {"localhost", "", "", "address localhost: missing port in address"},
      {"", "", "", "missing port in address"},
      {"::1:5432", "", "", "address ::1:5432: too many colons in address"},
      {"[::1]", "", "", "address [::1]: missing port in address"},
      {"[::1]x:80", "", "", "address [::1]x:80: missing port in address"},
      {"[::1]:80:90", "", "", "address [::1]:80:90: too many colons in address"},
      {"[::1:5432", "", "", "address [::1:5432: missing ']' in address"},
      {"[a[b]:80", "", "", "address [a[b]:80: unexpected '[' in address"},
      {"a[b:80", "", "", "address a[b:80: unexpected '[' in address"},
      {"a]b:80", "", "", "address a]b:80: unexpected ']' in address"},
      {"[a]:8]0", "", "", "address [a]:8]0: unexpected ']' in address"},
  };
  for (const auto& c : cases) {
    // The string pair is read on failure too, and must then hold two empty strings.
    auto [hp, err] = SplitHostPort(c.in);
    // This settles which fault wins when an address could have several, as in "[::1:5432", where
    // the missing ']' is reported and not the extra colons.
    EXPECT_EQ(err.message(), c.err) << c.in;
    EXPECT_EQ(hp.first, c.host) << c.in;
    EXPECT_EQ(hp.second, c.port) << c.in;
  }
}

TEST(HostPortTest, Join) {
  EXPECT_EQ(JoinHostPort("localhost", "5432"), "localhost:5432");
  EXPECT_EQ(JoinHostPort("::1", "5432"), "[::1]:5432");
  // An empty host has no colon, so it gets no brackets.
  EXPECT_EQ(JoinHostPort("", "80"), ":80");
  // The zone suffix must survive both ways, and the brackets added by the join must be gone after
  // the split.
  auto [hp, err] = SplitHostPort(JoinHostPort("fe80::1%eth0", "80"));
  EXPECT_FALSE(err);
  EXPECT_EQ(hp.first, "fe80::1%eth0");
}

}  // namespace
}  // namespace ambrel::text
