// The rule writer's line breaking, stems and target templates.
#include <gtest/gtest.h>

#include "gen/rule.h"
#include "tests/reference.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "host/host.h"
#include "tests/tree.h"
#include "lib/strlist.h"

namespace {

std::string written(const std::vector<std::string>& words) {
  outdiscard();
  putword();
  for (const std::string& w : words)
    putword(w);
  std::string s(outpending());
  outdiscard();
  return s;
}

TEST(PutWord, BreaksBeforeTheWordThatReachesColumn75) {
  // "main.obj:" takes 10 columns with its space; each "abcdefghi" takes 10.
  std::vector<std::string> words{"main.obj:"};
  for (int i = 0; i < 7; i++)
    words.push_back("abcdefghi");
  std::string line = "main.obj: ";
  for (int i = 0; i < 6; i++)
    line += "abcdefghi ";
  EXPECT_EQ(written(words), line + "\\\n\tabcdefghi ");
  EXPECT_EQ(column, 18);
}

TEST(PutWord, ContinuationLinesCountTheTabAsEight) {
  std::vector<std::string> words;
  std::string want;
  // 20 words of 14 characters: 15 columns each. After a break the column is
  // 8 + 15 = 23, so four words fit (83 would be over) and the fifth breaks.
  for (int i = 0; i < 20; i++)
    words.push_back("abcdefghijklmn");
  std::string got = written(words);
  size_t breaks = 0;
  for (size_t i = got.find("\\\n\t"); i != std::string::npos; i = got.find("\\\n\t", i + 1))
    breaks++;
  // First line: 4 words (60), then 60 + 15 = 75 breaks; each continuation
  // line holds 4 words (23, 38, 53, 68; 83 breaks).
  EXPECT_EQ(breaks, 4u);
  EXPECT_EQ(got.substr(0, 63), "abcdefghijklmn abcdefghijklmn abcdefghijklmn abcdefghijklmn \\\n\t");
}

TEST(PutWord, LongFirstWordIsPrecededByTheContinuation) {
  EXPECT_EQ(written({std::string(73, 'x')}), std::string(73, 'x') + " ");
  EXPECT_EQ(written({std::string(74, 'x')}), "\\\n\t" + std::string(74, 'x') + " ");
}

TEST(PutWord, UnixSeparators) {
  unixsep = true;
  EXPECT_EQ(written({"a\\b\\c.h"}), "a/b/c.h ");
  unixsep = false;
  EXPECT_EQ(written({"a\\b\\c.h"}), "a\\b\\c.h ");
}

TEST(PutWord, WordLongerThan32KiB) {
  std::string w(40000, 'w');
  EXPECT_EQ(written({"t:", w}), "t: \\\n\t" + w + " ");
}

std::string taken() {
  std::string s(outpending());
  outdiscard();
  return s;
}

// The writer's settings back to their initial values.
class Writer : public testing::Test {
 protected:
  void SetUp() override { outdiscard(); }
  void TearDown() override {
    outdiscard();
    tformat = "%s.obj";
    allname = varname = nullptr;
    withsrc = unixsep = false;
    listclear(objects);
    deps.clear();
  }
};

TEST_F(Writer, TargetsEnterTheObjectListOnlyForASummary) {
  putrule("a.c");
  EXPECT_EQ(objects.head, nullptr);
  allname = "A";
  putrule("dir\\b.c");
  allname = nullptr;
  varname = "V";
  tformat = "%s.o";
  putrule("c.c");
  EXPECT_EQ(taken(), "a.obj: \ndir\\b.obj: \nc.o: \n");
  EXPECT_EQ(texts(objects), (std::vector<std::string>{"dir\\b.obj", "c.o"}));
  putsummary("V", " =");
  putsummary("A", ":");
  EXPECT_EQ(taken(), "V = dir\\b.obj c.o \nA: dir\\b.obj c.o \n");
}

TEST_F(Writer, SourceThenDependenciesInOrder) {
  deps = {internpath("inc\\defs.h"), internpath("sys\\io.h")};
  putrule("main.c");
  withsrc = true;
  putrule("src\\main.c");
  unixsep = true;
  putrule("src\\main.c");
  EXPECT_EQ(taken(),
            "main.obj: inc\\defs.h sys\\io.h \n"
            "src\\main.obj: src\\main.c inc\\defs.h sys\\io.h \n"
            "src/main.obj: src/main.c inc/defs.h sys/io.h \n");
}

// The words written for paths are worked out once, and forgotten with the
// paths: after scanreset the same index names another path.
TEST_F(Writer, WordsGoWithThePaths) {
  scanreset();
  deps = {internpath("a$.h")};
  putrule("m.c");
  scanreset();
  deps = {internpath("bb.h")};
  putrule("m.c");
  EXPECT_EQ(taken(), "m.obj: a$$.h \nm.obj: bb.h \n");
  scanreset();
}

// A rule copies each word from the table as one block where it fits, and
// sends words that are longer, not made yet or new to the run another way;
// whatever way each took, the line is the one the words give written one by
// one. The names straddle the block (31 and 32 bytes with the space), reach
// the last column, hold '$' and '\\', and come back in later rules beside
// new ones.
TEST_F(Writer, RulesAreTheirWordsWrittenOneByOne) {
  scanreset();
  std::vector<std::vector<std::string>> rules = {
      {},
      {"inc\\a.h", std::string(30, 'b') + ".h", std::string(29, 'c') + ".h", "d$.h"},
      {"inc\\a.h", std::string(30, 'b') + ".h", "e\\" + std::string(40, 'e') + ".h", "f.h", "d$.h"},
      {"g" + std::string(71, '$') + ".h", "inc\\a.h", "f.h", std::string(200, 'h') + ".h", "i.h"},
      {"f.h", std::string(29, 'c') + ".h", "inc\\a.h", "e\\" + std::string(40, 'e') + ".h", "j.h"},
  };
  // Lengths of 1 to 60 in a scattered order, met once known and once new.
  for (int r = 0; r < 2; r++) {
    rules.emplace_back();
    for (int i = 0; i < 60; i++)
      rules.back().push_back(std::string(size_t(1 + (i * 37 + r * 11) % 60), char('k' + r)));
  }
  for (bool unix : {false, true}) {
    for (bool src : {false, true}) {
      unixsep = unix;
      withsrc = src;
      for (const std::vector<std::string>& names : rules) {
        deps.clear();
        for (const std::string& n : names)
          deps.push_back(internpath(n));
        putrule("src\\m$.c");
        std::string got = taken();
        putword();
        putword("src\\m$$.obj:");
        if (src)
          putname("src\\m$.c");
        for (const std::string& n : names)
          putname(n);
        outwrite("\n");
        EXPECT_EQ(got, taken()) << unix << src << names.size();
      }
    }
  }
  scanreset();
}

// A rule or a summary starts its own count, whatever the line before used.
TEST_F(Writer, EveryLineCountsFromZero) {
  putword();
  putword(std::string(70, 'x'));
  outdiscard();
  allname = "A";
  putrule("a.c");
  EXPECT_EQ(taken(), "a.obj: \n");
  putword(std::string(70, 'x'));
  outdiscard();
  putsummary("A", ":");
  EXPECT_EQ(taken(), "A: a.obj \n");
  EXPECT_EQ(column, 9);
}

TEST(Stem, CutsTheLastExtensionOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.b.c", "a.b"},   {"dir.x\\name", "dir.x\\name"}, {"..\\name", "..\\name"}, {"c:name.c", "c:name"},
      {"main.c", "main"}, {"dir/x.c", "dir/x"},           {"noext", "noext"},       {".c", ""},
      {"d.x/", "d.x/"},
  };
  for (auto [in, want] : cases)
    EXPECT_EQ(stem(in), want) << in;
}

TEST(Format, TemplatesAcceptedAndRefused) {
  const std::pair<const char*, bool> cases[] = {
      {"%s.obj", true}, {"%s.o", true},  {"all", true},   {"100%%_%s", true}, {"%%s", true},
      {"%d", false},    {"%n", false},   {"%s%s", false}, {"%", false},       {"%s%", false},
      {"%x%s", false},  {"%.3s", false}, {"%S", false},
  };
  for (auto [f, ok] : cases)
    EXPECT_EQ(checkformat(f), ok) << f;
}

TEST(Format, Substitution) {
  std::string out;
  formattarget("%s.obj", "dir\\main", out);
  EXPECT_EQ(out, "dir\\main.obj");
  formattarget("100%%_%s", "x", out);
  EXPECT_EQ(out, "100%_x");
  formattarget("%%s", "x", out);
  EXPECT_EQ(out, "%s");
  formattarget("fixed", "x", out);
  EXPECT_EQ(out, "fixed");
}

}  // namespace
