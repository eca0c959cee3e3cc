// The wildcard matcher of the directory search, and the expansion of one
// pattern under its directory.
#include <gtest/gtest.h>

#include "host/host.h"
#include "lib/path.h"
#include "tests/reference.h"
#include "lib/wild.h"
#include "tests/tree.h"

namespace {

struct matchcase {
  const char* pattern;
  const char* name;
  bool want;
};

TEST(WildMatch, Table) {
  const matchcase cases[] = {
      {"a.c", "a.c", true},
      {"A.C", "a.c", true},
      {"a.c", "A.C", true},
      {"a.c", "a.cc", false},
      {"a.c", "a", false},
      {"*.c", "main.c", true},
      {"*.C", "MAIN.c", true},
      {"*.c", "main.h", false},
      {"*.c", "main.cpp", false},
      {"*.c", ".c", true},
      {"*", "", true},
      {"*", "anything.at.all", true},
      {"", "", true},
      {"", "a", false},
      {"**", "x", true},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"?.c", ".c", false},
      {"a?c", "a.c", true},
      {"???", "ab", false},
      {"*?", "", false},
      {"*?", "a", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbY", false},
      {"*ab", "aab", true},
      {"*aab", "aaab", true},
      {"a*a", "a", false},
      {"*x*y", "xxyxy", true},
      {"*.c", "a.c.c", true},
      // '*' and '?' in the pattern are always wildcards, even over the
      // same character in the name.
      {"*a", "*ba", true},
      {"*.c", "*x.c", true},
      // A trailing ".*" also matches a name without a dot.
      {"*.*", "noext", true},
      {"*.*", "a.b", true},
      {"a.*", "a", true},
      {"A.*", "a", true},
      {"a.*", "a.", true},
      {"a.*", "a.b.c", true},
      {"a.*", "ab", false},
      {"a*.*", "abc", true},
      {"*.c.*", "x.c", false},
      {"*.c.*", "x.c.h", true},
      // Only ASCII letters fold; no other character is special.
      {"\xc9.c", "\xe9.c", false},
      {"\xc9.c", "\xc9.C", true},
      {"[ab].c", "a.c", false},
      {"[ab].c", "[AB].c", true},
      {"a\\*", "a\\x", true},
  };
  for (const matchcase& c : cases)
    EXPECT_EQ(wildmatch(c.pattern, c.name), c.want) << c.pattern << " over " << c.name;
}

TEST(WildExpand, UnderThePatternDirectoryWithThePrefixRestored) {
  tree t;
  t.write("Src/B.C", "");
  t.write("Src/a.c", "");
  t.write("Src/x.h", "");
  std::string dir = t.real() + "/SRC";
  std::string low = dir;
  for (char& c : low)
    c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  std::vector<const char*> out;
  wildexpand((dir + "/*.c").c_str(), out);
  wildexpand((dir + "/NONE*.C").c_str(), out);
  std::vector<std::string> got(out.begin(), out.end());
  EXPECT_EQ(got, (std::vector<std::string>{low + "\\a.c", low + "\\b.c", dir + "/NONE*.C"}));
}

// Each match is what makepath builds under the pattern's directory part,
// however that part is spelled.
TEST(WildExpand, JoinedAsMakePathJoins) {
  tree t;
  t.write("Src/A.C", "");
  const std::string r = t.real();
  const std::string patterns[] = {r + "/Src/*.c",   r + "/SRC\\A.C",       r + "//src//a.c",
                                  r + "/src/\\a.c", "c:" + r + "/Src/a.c", "C:" + r + "/src\\*",
                                  r + "/src/A.c"};
  for (const std::string& pattern : patterns) {
    std::vector<const char*> out;
    wildexpand(pattern.c_str(), out);
    std::string want = prefixedpath(dirpart(pattern), std::nullopt, "A.C");
    ASSERT_EQ(out.size(), 1u) << pattern;
    EXPECT_EQ(out[0], want) << pattern;
  }
}

}  // namespace
