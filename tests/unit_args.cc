// Cutting a response text into words, and replacing the marked argument
// and the rest of the command line by them.
#include <gtest/gtest.h>

#include "lib/args.h"
#include "tests/tree.h"

namespace {

using words = std::vector<std::string>;

struct splitcase {
  const char* name;
  // A std::string, so that a case can hold a NUL inside: "nul_ends_the_text" passes seven bytes
  // and expects only "a" and "b".
  std::string text;
  words want;
};

// gtest finds this by argument-dependent lookup, so a failure shows the case's name instead of a
// dump of the struct.
void PrintTo(const splitcase& c, std::ostream* os) {
  *os << c.name;
}

class Split : public testing::TestWithParam<splitcase> {};

TEST_P(Split, CountsWithoutTouchingTheText) {
  std::string text = GetParam().text;
  // Null slots with a max of 0 ask for the count alone. The text must stay whole, so that the same
  // buffer can still be split by a second call.
  EXPECT_EQ(splitargs(text.data(), nullptr, 0), GetParam().want.size());
  EXPECT_EQ(text, GetParam().text);
}

TEST_P(Split, StoresEveryWordEnded) {
  std::string text = GetParam().text;
  size_t n = GetParam().want.size();
  // One slot more than splitargs is told of, set to null, so the last check shows that nothing is
  // stored at index n.
  std::vector<const char*> slots(n + 1, nullptr);
  ASSERT_EQ(splitargs(text.data(), slots.data(), n), n);
  words got(slots.begin(), slots.begin() + long(n));
  EXPECT_EQ(got, GetParam().want);
  EXPECT_EQ(slots[n], nullptr);
}

// clang-format off
const splitcase splitcases[] = {
    {"empty", "", {}},
    {"delimiters_only", " \t\n\f\r\x1a  \r\n", {}},
    {"one_word", "a.c", {"a.c"}},
    {"blanks_around", "  -s   a.c  ", {"-s", "a.c"}},
    {"every_delimiter", "a\tb\nc\fd\re\x1a" "f g", {"a", "b", "c", "d", "e", "f", "g"}},
    {"crlf_and_final_ctrlz", "-s\r\n-i inc\r\na.c b.c\r\n\x1a", {"-s", "-i", "inc", "a.c", "b.c"}},
    {"ctrlz_in_the_middle", "a.c\x1a" "b.c\n", {"a.c", "b.c"}},
    {"vt_is_no_delimiter", "a.c\vb.c", {"a.c\vb.c"}},
    {"high_bytes_are_no_delimiters", "a\xa0" "b \x85 \xff\xfe", {"a\xa0" "b", "\x85", "\xff\xfe"}},
    {"control_bytes_are_no_delimiters", "a\x01" "b\x1b\x7f" "c", {"a\x01" "b\x1b\x7f" "c"}},
    {"quotes_do_not_group", "\"a b\" 'c d'", {"\"a", "b\"", "'c", "d'"}},
    {"marker_is_ordinary", "@more x", {"@more", "x"}},
    {"nul_ends_the_text", std::string("a b\0c d", 7), {"a", "b"}},
    {"nul_first", std::string("\0a", 2), {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Unit, Split, testing::ValuesIn(splitcases),
                         [](const auto& info) { return std::string(info.param.name); });

// With fewer slots than words the walk stops as soon as the last slot's
// word has begun; that word runs on to the trailing delimiters, which are
// the only ones cut after it.
TEST(SplitArgs, FewerSlotsThanWords) {
  struct {
    std::string text;
    size_t max;
    words want;
  } cases[] = {
      {"a b c", 1, {"a b c"}},
      {"a b c \r\n\x1a", 1, {"a b c"}},
      {"a b c", 2, {"a", "b c"}},
      {" a  b\tc\r\n", 2, {"a", "b\tc"}},
      {"a b", 0, {}},
  };
  for (auto& c : cases) {
    // With max 0 the slot pointer is still not null, and "a b" gives 0, not the count of 2. For "
    // a  b\tc\r\n" and two slots, "a" is cut, the walk stops once "b" has begun, the tab stays in
    // the word and the final CR LF is cut off.
    std::vector<const char*> slots(c.max + 1, nullptr);
    ASSERT_EQ(splitargs(c.text.data(), slots.data(), c.max), c.want.size()) << c.text;
    EXPECT_EQ(words(slots.begin(), slots.begin() + long(c.want.size())), c.want) << c.text;
    EXPECT_EQ(slots[c.max], nullptr) << c.text;
  }
}

// The vector comes by value because fileargs rewrites it. The strings behind the pointers passed
// in must outlive the call.
words expanded(std::vector<const char*> args, char marker = '@') {
  fileargs(args, marker);
  return words(args.begin(), args.end());
}

TEST(FileArgs, ReplacesTheMarkedArgumentAndTheRest) {
  tree t;
  t.write("l", "-i inc\r\na.c\n");
  t.write("empty", "");
  t.write("blank", " \r\n\x1a");
  std::string l = "@" + t.real() + "/l";
  std::string empty = "@" + t.real() + "/empty";
  std::string blank = "@" + t.real() + "/blank";
  EXPECT_EQ(expanded({"zarn", "-s", l.c_str()}), (words{"zarn", "-s", "-i", "inc", "a.c"}));
  EXPECT_EQ(expanded({"zarn", l.c_str(), "p", "q", "r", "s"}), (words{"zarn", "-i", "inc", "a.c"}));
  // Only the first marked argument is expanded; "@missing" behind it is dropped with the rest of
  // the line.
  EXPECT_EQ(expanded({"zarn", "x", l.c_str(), "@missing"}), (words{"zarn", "x", "-i", "inc", "a.c"}));
  // A file without words still replaces the rest, so "a.c" is lost too.
  EXPECT_EQ(expanded({"zarn", "-s", empty.c_str(), "a.c"}), (words{"zarn", "-s"}));
  EXPECT_EQ(expanded({"zarn", blank.c_str()}), (words{"zarn"}));
}

TEST(FileArgs, CountsFromTheProgramName) {
  tree t;
  t.write("l", "prog -s a.c");
  std::string l = "@" + t.real() + "/l";
  // The program name is not exempt: a marked argument 0 is replaced like any other.
  EXPECT_EQ(expanded({l.c_str(), "-c"}), (words{"prog", "-s", "a.c"}));
}

TEST(FileArgs, NoMarkedArgumentChangesNothing) {
  EXPECT_EQ(expanded({"zarn", "-s", "a@b", "x"}), (words{"zarn", "-s", "a@b", "x"}));
  EXPECT_EQ(expanded({"zarn", "@missing"}, '+'), (words{"zarn", "@missing"}));
}

TEST(FileArgs, GrowsPastTheOldVector) {
  tree t;
  std::string text;
  words want{"zarn"};
  // The two arguments grow to 3001 words. Every seventh word, from w0 on, ends in CR LF and the
  // others in a blank.
  for (int i = 0; i < 3000; i++) {
    want.push_back("w" + std::to_string(i));
    text += want.back() + (i % 7 ? " " : "\r\n");
  }
  t.write("l", text);
  std::string l = "@" + t.real() + "/l";
  EXPECT_EQ(expanded({"zarn", l.c_str()}), want);
}

}  // namespace
