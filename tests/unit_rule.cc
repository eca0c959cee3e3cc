// The rule writer's line breaking, stems and target templates.
#include <gtest/gtest.h>

#include "gen/rule.h"
#include "gen/settings.h"
#include "host/host.h"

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

TEST(Stem, CutsTheLastExtensionOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.b.c", "a.b"},       {"dir.x\\name", "dir.x\\name"}, {"..\\name", "..\\name"},
      {"c:name.c", "c:name"}, {"main.c", "main"},             {"dir/x.c", "dir/x"},
      {"noext", "noext"},     {".c", ""},                     {"d.x/", "d.x/"},
  };
  for (auto [in, want] : cases)
    EXPECT_EQ(stem(in), want) << in;
}

TEST(Format, TemplatesAcceptedAndRefused) {
  const std::pair<const char*, bool> cases[] = {
      {"%s.obj", true}, {"%s.o", true},   {"all", true},  {"100%%_%s", true}, {"%%s", true},
      {"%d", false},    {"%n", false},    {"%s%s", false}, {"%", false},      {"%s%", false},
      {"%x%s", false},  {"%.3s", false},  {"%S", false},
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
