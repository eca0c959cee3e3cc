// File names as make reads them: which are refused, and '$' doubled.
#include <gtest/gtest.h>

#include "gen/name.h"

namespace {

TEST(SafeName, RefusedBytesAnywhere) {
  const std::pair<const char*, bool> cases[] = {
      {"a.h", true},         {"", true},           {"c:x.h", true},   {"Z:\\x.h", true},
      {"c:", true},          {"100%.h", true},     {"$(x).h", true},  {"it's\".h", true},
      {"a b.h", false},      {"a.h ", false},      {"#", false},      {"a;b", false},
      {"a=b", false},        {"a|b", false},       {"a\x7f", false},  {"a\x1b", false},
      {"abcdefg\nh", false}, {"c:x:y.h", false},   {"1:x.h", false},  {":x.h", false},
      {"ab:x.h", false},     {"abcdefgh:", false}, {"c:x.h:", false},
  };
  for (auto [name, safe] : cases)
    EXPECT_EQ(safename(name), safe) << name;
}

TEST(CopyName, DollarsDoubled) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a.h", "a.h"}, {"$", "$$"}, {"$$x$.h", "$$$$x$$.h"}, {"a$b", "a$$b"}, {"x$", "x$$"},
  };
  for (auto [name, want] : cases) {
    std::string out(2 * strlen(name) + 1, '\0');
    char* end = copyname(out.data(), name);
    EXPECT_EQ(std::string(out.data(), end), want) << name;
    EXPECT_EQ(strlen(name) + dollars(name), strlen(want)) << name;
  }
}

}  // namespace
