// The option scanner's state after every call: the result, optindex, where
// optpos points and what optvalue holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gen/options.h"

namespace {

// A position inside the arguments, written "argument+offset", or "none".
std::string where(const std::vector<const char*>& args, const char* p) {
  // Null is a state of its own: optpos is null when no cluster is under way, and optvalue when the
  // option has no value.
  if (!p)
    return "none";
  for (size_t i = 0; i < args.size(); i++) {
    size_t len = std::char_traits<char>::length(args[i]);
    // The terminator counts as part of the argument, because optpos may rest on it: after the
    // missing value of "-i" as argument 2 it is at "2+2".
    if (p >= args[i] && p <= args[i] + len)
      return std::to_string(i) + "+" + std::to_string(p - args[i]);
  }
  return "outside the arguments";
}

struct step {
  // The option letter, -1 at the end of the options, or '?' for an unknown letter or a missing
  // value.
  int result;
  int index;
  const char* pos;    // where optpos points
  const char* value;  // where optvalue points: values are used in place
};

struct optioncase {
  const char* name;
  std::vector<const char*> args;  // argument 0 is the program name
  // One entry for each successive call. The calls share the scanner's state, so an entry holds
  // only after those before it.
  std::vector<step> steps;
  char switchchar = '-';
};

void PrintTo(const optioncase& c, std::ostream* os) {
  *os << c.name;
}

class GetOption : public testing::TestWithParam<optioncase> {
 protected:
  // The scanner keeps its state in globals. Without this reset a case that sets '/' or stops
  // inside a cluster would carry over into later tests.
  void TearDown() override {
    optindex = 1;
    optpos = nullptr;
    optvalue = nullptr;
    switchchar = '-';
  }
};

TEST_P(GetOption, StateAfterEachCall) {
  const optioncase& c = GetParam();
  optindex = 1;
  optpos = nullptr;
  // Not null and outside every argument, so a call that fails to clear or set optvalue shows up as
  // "outside the arguments".
  optvalue = "stale";
  switchchar = c.switchchar;
  for (size_t i = 0; i < c.steps.size(); i++) {
    const step& s = c.steps[i];
    // i, t, a and v take a value; h, c, s and u do not. For "-ci", "inc", "-s" the first call
    // gives 'c' and keeps optindex at 1 with optpos at "1+2". The second gives 'i', takes argument
    // 2 and moves optindex to 3. The third gives 's' and moves it to 4.
    int r = getoption(c.args, "hci:t:a:v:su");
    SCOPED_TRACE("call " + std::to_string(i + 1));
    EXPECT_EQ(r, s.result);
    EXPECT_EQ(optindex, s.index);
    // After '?' the byte before optpos is the letter at fault. An unknown letter leaves optindex
    // on its argument, as "-x" does at 1, while a missing value has already moved it on, as "-ca"
    // does to 2.
    EXPECT_EQ(where(c.args, optpos), s.pos);
    EXPECT_EQ(where(c.args, optvalue), s.value);
  }
}

// clang-format off
const optioncase cases[] = {
    {"no_arguments", {"zarn"}, {{-1, 1, "none", "none"}, {-1, 1, "none", "none"}}},
    {"cluster",
     {"zarn", "-cs", "a.c"},
     {{'c', 1, "1+2", "none"}, {'s', 2, "none", "none"}, {-1, 2, "none", "none"}}},
    {"every_flag", {"zarn", "-h", "-c", "-s", "-u"},
     {{'h', 2, "none", "none"}, {'c', 3, "none", "none"}, {'s', 4, "none", "none"},
      {'u', 5, "none", "none"}, {-1, 5, "none", "none"}}},
    {"value_joined", {"zarn", "-iinc", "a.c"}, {{'i', 2, "none", "1+2"}, {-1, 2, "none", "none"}}},
    {"value_separate", {"zarn", "-i", "inc", "a.c"}, {{'i', 3, "none", "2+0"}, {-1, 3, "none", "none"}}},
    {"value_that_looks_like_an_option", {"zarn", "-i", "-s", "a.c"},
     {{'i', 3, "none", "2+0"}, {-1, 3, "none", "none"}}},
    {"value_lone_dash", {"zarn", "-t", "-", "a.c"}, {{'t', 3, "none", "2+0"}, {-1, 3, "none", "none"}}},
    {"value_empty", {"zarn", "-a", "", "a.c"}, {{'a', 3, "none", "2+0"}, {-1, 3, "none", "none"}}},
    {"value_after_flags_in_cluster", {"zarn", "-ci", "inc", "-s"},
     {{'c', 1, "1+2", "none"}, {'i', 3, "none", "2+0"}, {'s', 4, "none", "none"}, {-1, 4, "none", "none"}}},
    {"value_joined_after_flags", {"zarn", "-csvV", "a.c"},
     {{'c', 1, "1+2", "none"}, {'s', 1, "1+3", "none"}, {'v', 2, "none", "1+4"}, {-1, 2, "none", "none"}}},
    {"value_cleared_by_next_flag", {"zarn", "-t", "x", "-u"},
     {{'t', 3, "none", "2+0"}, {'u', 4, "none", "none"}}},
    {"value_at_end_is_missing", {"zarn", "-s", "-i"},
     {{'s', 2, "none", "none"}, {'?', 3, "2+2", "none"}}},
    {"value_at_end_of_cluster_is_missing", {"zarn", "-ca"}, {{'c', 1, "1+2", "none"}, {'?', 2, "1+3", "none"}}},
    {"bad_letter", {"zarn", "-x", "a.c"}, {{'?', 1, "1+2", "none"}}},
    {"bad_letter_in_cluster", {"zarn", "-cX"}, {{'c', 1, "1+2", "none"}, {'?', 1, "1+3", "none"}}},
    {"letters_are_case_sensitive", {"zarn", "-H"}, {{'?', 1, "1+2", "none"}}},
    {"colon_is_no_letter", {"zarn", "-:"}, {{'?', 1, "1+2", "none"}}},
    {"dash_inside_a_cluster", {"zarn", "-c-"}, {{'c', 1, "1+2", "none"}, {'?', 1, "1+3", "none"}}},
    {"non_option_ends_without_reordering", {"zarn", "a.c", "-s"},
     {{-1, 1, "none", "none"}, {-1, 1, "none", "none"}}},
    {"empty_argument_ends", {"zarn", "", "-s"}, {{-1, 1, "none", "none"}}},
    {"lone_dash_consumed", {"zarn", "-", "-s"}, {{-1, 2, "none", "none"}}},
    {"lone_dash_after_option", {"zarn", "-s", "-", "-c"}, {{'s', 2, "none", "none"}, {-1, 3, "none", "none"}}},
    {"double_dash_consumed", {"zarn", "--", "-s"}, {{-1, 2, "none", "none"}}},
    {"double_dash_with_more", {"zarn", "--s", "a.c"}, {{-1, 2, "none", "none"}}},
    {"triple_dash", {"zarn", "---"}, {{-1, 2, "none", "none"}}},
    {"other_switch_character", {"zarn", "/cs", "-s"},
     {{'c', 1, "1+2", "none"}, {'s', 2, "none", "none"}, {-1, 2, "none", "none"}}, '/'},
    {"other_switch_character_double", {"zarn", "//", "a.c"}, {{-1, 2, "none", "none"}}, '/'},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, GetOption, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The driver passes the whole vector; a vector holding only the program
// name, or an index already past the end, ends the options at once.
TEST(GetOption, IndexPastTheEnd) {
  std::vector<const char*> args{"zarn", "-s"};
  // Equal to the size of the vector, so there is no argument left to look at.
  optindex = 2;
  optpos = nullptr;
  optvalue = "stale";
  EXPECT_EQ(getoption(args, "s"), -1);
  EXPECT_EQ(optindex, 2);
  EXPECT_EQ(optvalue, nullptr);
  // These plain tests do not use the fixture, so its TearDown does not run and the index is put
  // back by hand.
  optindex = 1;
}

// Another option string: 'b' takes a value, 'a' (standing last) does not.
TEST(GetOption, OptionStringDecides) {
  std::vector<const char*> args{"zarn", "-ab", "v", "-ba", "-a"};
  optindex = 1;
  optpos = nullptr;
  EXPECT_EQ(getoption(args, "b:a"), 'a');
  // 'b' ends its cluster, so its value is the next argument, "v", and optindex steps over both to
  // 3.
  EXPECT_EQ(getoption(args, "b:a"), 'b');
  EXPECT_EQ(optvalue, args[2]);
  EXPECT_EQ(optindex, 3);
  EXPECT_EQ(getoption(args, "b:a"), 'b');
  // Here the value is the rest of the same argument: the "a" of "-ba" is the value of 'b' and not
  // an option, so the next 'a' comes from argument 4.
  EXPECT_EQ(optvalue, args[3] + 2);
  EXPECT_EQ(getoption(args, "b:a"), 'a');
  EXPECT_EQ(optindex, 5);
  EXPECT_EQ(getoption(args, "b:a"), -1);
  // Once the end is reached, another option string does not start the scan again.
  EXPECT_EQ(getoption(args, "i:"), -1);
  std::vector<const char*> bad{"zarn", "-i"};
  // Setting the index is enough to start on the new vector, because a result of -1 leaves optpos
  // null.
  optindex = 1;
  EXPECT_EQ(getoption(bad, "b:a"), '?');
  optindex = 1;
  // '?' leaves optpos inside the argument, and the next scan would go on from there.
  optpos = nullptr;
}

}  // namespace
