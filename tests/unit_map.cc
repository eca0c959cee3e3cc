// The word-at-a-time byte work under the listings, and lookups in a
// listing large enough to fill its index and with names that differ only
// in case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chars.h"
#include "base/fold.h"
#include "host/host.h"
#include "host/map-posix.h"
#include "tests/tree.h"

namespace {

// Every byte value at every position of every length up to three words,
// in place and not, against the byte rules.
TEST(Fold, EveryByteEveryPlace) {
  for (size_t n = 1; n <= 24; n++)
    for (size_t at = 0; at < n; at++)
      for (int b = 0; b < 256; b++) {
        std::string s(n, 'Q');
        s[at] = char(b);
        std::string lower(n, '\0'), slashed(n, '\0'), inplace = s;
        std::string want = s, wantslash = s;
        for (char& c : want)
          c = lowerc(c);
        for (char& c : wantslash)
          c = c == '\\' ? '/' : c;
        lowercopy(s.data(), n, lower.data());
        ASSERT_EQ(lower, want) << n << " " << at << " " << b;
        lowercopy(inplace.data(), n, inplace.data());
        ASSERT_EQ(inplace, want);
        slashcopy(s.data(), n, slashed.data());
        ASSERT_EQ(slashed, wantslash) << n << " " << at << " " << b;
        std::string copied(n, '\0');
        lowercopy(s.data(), n, copied.data());
        ASSERT_EQ(copied, want) << n << " " << at << " " << b;
        size_t cut = s.find_last_of("\\/");
        ASSERT_EQ(dirsplit(s.data(), n), cut == std::string::npos ? 0 : cut + 1)
            << n << " " << at << " " << b;
      }
}

// The last separator wherever it lies in a word, and with another before it.
TEST(Fold, DirectoryPartEndsAtTheLastSeparator) {
  for (size_t n = 0; n <= 24; n++)
    for (size_t first = 0; first < n; first++)
      for (size_t last = first; last < n; last++) {
        std::string s(n, 'x');
        s[first] = '/';
        s[last] = '\\';
        ASSERT_EQ(dirsplit(s.data(), n), last + 1) << s;
      }
}

class Listing : public testing::Test {
 protected:
  void SetUp() override {
    hostreset();
    for (int i = 0; i < 700; i++)
      t.write("d/file" + std::to_string(i) + ".h", "");
    for (const char* f : {"ab.h", "Ab.h", "aB.h", "AB.h"})
      t.write(std::string("d/") + f, "");
    t.mkdir("d/Ab.H");
  }
  void TearDown() override { hostreset(); }

  std::string found(const std::string& name) {
    mapped m;
    EXPECT_TRUE(mappath(t.real() + "/d/" + name, m));
    return m.missing ? "(missing)" : std::string(m.name);
  }

  tree t;
};

TEST_F(Listing, ExactNameElseFirstInByteOrder) {
  for (const char* f : {"ab.h", "Ab.h", "aB.h", "AB.h", "Ab.H"})
    EXPECT_EQ(found(f), f);
  EXPECT_EQ(found("ab.H"), "AB.h");
  EXPECT_EQ(found("AB.H"), "AB.h");
  EXPECT_EQ(found("FILE699.H"), "file699.h");
  EXPECT_EQ(found("file0.h"), "file0.h");
  EXPECT_EQ(found("file700.h"), "(missing)");
  EXPECT_EQ(found("ab.h2"), "(missing)");
}

TEST_F(Listing, SearchGivesEveryFileOfTheName) {
  std::vector<std::string_view> names;
  hostsearch(t.real() + "/D/aB.H", names);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{"AB.h", "Ab.h", "aB.h", "ab.h"}));
  hostsearch(t.real() + "/d/file7*.H", names);
  EXPECT_EQ(names.size(), 11u);
  hostsearch(t.real() + "/d/nothing.h", names);
  EXPECT_TRUE(names.empty());
}

// A directory asked about and found missing takes no node of its own: a
// path under it mapped later must still come out with the host's spelling
// of every directory that exists, and the spellings of one directory, a
// drive in front included, must lead to one.
TEST(Mapping, MissingDirectoriesAskedAboutThenMapped) {
  tree t;
  hostreset();
  t.write("Src/Inc/a.h", "");
  const std::string root = t.real() + "/";
  for (int again = 0; again < 2; again++) {
    EXPECT_TRUE(hostdirmissing(root + "src\\gone\\", "who"));
    EXPECT_TRUE(hostdirmissing(root + "src\\inc\\none\\", "who"));
    EXPECT_FALSE(hostdirmissing(root + "SRC/inc\\", "who"));
  }
  std::string host;
  EXPECT_FALSE(hostfind(root + "src\\gone\\a.h", &host));
  EXPECT_EQ(hostpath(root + "src\\gone\\x.c"), root + "Src/gone/x.c");
  EXPECT_EQ(hostpath(root + "src\\inc\\none\\b.h"), root + "Src/Inc/none/b.h");
  EXPECT_TRUE(hostdirmissing(root + "src/gone/", "who"));
  for (const std::string& p : {root + "src\\INC\\A.H", root + "Src/Inc/a.h", "c:" + root + "src/inc\\a.h"}) {
    host.clear();
    EXPECT_TRUE(hostfind(p, &host)) << p;
    EXPECT_EQ(host, root + "Src/Inc/a.h") << p;
    EXPECT_EQ(hostpath(p), root + "Src/Inc/a.h") << p;
  }
  hostreset();
}

}  // namespace
