// File names that make would read as syntax or as something other than the
// file: '$' is doubled, and a name with a newline, a space, '#', ';', '=',
// '|', a wildcard, a parenthesis or a ':' that is no drive, a leading '~'
// or "-l", or one of make's own words, is refused before anything of its
// rule is written; so is a stem that makes such a target.
#include <gtest/gtest.h>

#include "tests/tree.h"

namespace {

const std::string refused = "Nombre invalido para make: ";

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Each header name is reached from a source of its own through -i inc, so
// that the bytes an include line cannot hold still come in by the
// directory.
struct namecase {
  const char* name;
  std::string header;  // under inc/, as on disk
  std::string want;    // the rule of h.c, or the refused name
};

void PrintTo(const namecase& c, std::ostream* os) {
  *os << c.name;
}

class HeaderNames : public testing::TestWithParam<namecase> {};

TEST_P(HeaderNames, WrittenOrRefused) {
  const namecase& c = GetParam();
  if (!windowscanhold(c.header))
    LINUXONLY("a name Windows cannot hold");
  tree t;
  t.write("a.c", "");
  t.write("inc/" + c.header, "");
  t.write("h.c", "#include <" + c.header + ">\n");
  result r = t.run({"-s", "-i", "inc", "a.c", "h.c"});
  if (c.want.rfind("h.obj", 0) == 0)
    EXPECT_EQ(r, (result{"a.obj: a.c \n" + c.want, "", 0}));
  else
    EXPECT_EQ(r, (result{"a.obj: a.c \n", refused + quoted(c.want) + "\n", 1}));
}

const namecase headercases[] = {
    {"dollar_doubled", "${HOME}.h", "h.obj: h.c inc\\$${home}.h \n"},
    {"dollars_doubled", "$$x$.h", "h.obj: h.c inc\\$$$$x$$.h \n"},
    {"command_refused", "$(shell touch PWNED).h", "inc\\$(shell touch pwned).h"},
    {"space", "a b.h", "inc\\a b.h"},
    // A message shows each control byte as '?'.
    {"tab", "a\tb.h", "inc\\a?b.h"},
    {"hash", "a#b.h", "inc\\a#b.h"},
    {"semicolon", "a;b.h", "inc\\a;b.h"},
    {"equals", "a=b.h", "inc\\a=b.h"},
    {"bar", "a|b.h", "inc\\a|b.h"},
    {"colon", "a:b.h", "inc\\a:b.h"},
    {"delete", "a\x7f.h", "inc\\a?.h"},
    {"escape", "a\x1b.h", "inc\\a?.h"},
    {"percent_in_a_dependency", "100%.h", "h.obj: h.c inc\\100%.h \n"},
    {"star", "a*.h", "inc\\a*.h"},
    {"question_mark", "a?.h", "inc\\a?.h"},
    {"bracket", "x[1].h", "inc\\x[1].h"},
    {"archive_member", "x.c(m)", "inc\\x.c(m)"},
    {"open_parenthesis", "a(.h", "inc\\a(.h"},
    {"eight_bit_kept", "caf\xe9.h", "h.obj: h.c inc\\caf\xe9.h \n"},
    {"quotes_kept", "it's\".h", "h.obj: h.c inc\\it's\".h \n"},
    {"tilde_inside_kept", "a~b.h", "h.obj: h.c inc\\a~b.h \n"},
    {"ampersand_kept", "a&.h", "h.obj: h.c inc\\a&.h \n"},
    {"library_inside_kept", "x-lm.h", "h.obj: h.c inc\\x-lm.h \n"},
};

INSTANTIATE_TEST_SUITE_P(E2E, HeaderNames, testing::ValuesIn(headercases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing of a refused rule is written, though the words before the
// refused one are known from the rules before it.
TEST(Names, NothingOfARefusedRule) {
  tree t;
  t.write("a.c", inc("defs.h"));
  t.write("b.c", inc("defs.h") + inc("a b.h") + inc("io.h"));
  t.write("defs.h", "");
  t.write("a b.h", "");
  t.write("io.h", "");
  EXPECT_EQ(t.run({"-s", "a.c", "b.c", "a.c"}), (result{"a.obj: a.c defs.h \n", refused + "\"a b.h\"\n", 1}));
}

// A header is refused only once the source has been scanned, and a
// scan error comes first.
TEST(Names, ScanErrorComesFirst) {
  tree t;
  t.write("a.c", "#include \"a b.h\"\n#include \"gone.h\"\n");
  t.write("a b.h", "");
  EXPECT_EQ(t.run({"-c", "a.c"}), (result{"", "No se encuentra gone.h\n", 1}));
  EXPECT_EQ(t.run({"a.c"}), (result{"", refused + "\"a b.h\"\n", 1}));
}

TEST(Names, NewlineInASourceFoundByAWildcard) {
  LINUXONLY("control bytes in a name");
  tree t;
  t.write("a.c", "");
  t.write("all:\n\t@touch PWNED\nz.c", "");
  EXPECT_EQ(t.run({"*.c"}), (result{"a.obj: \n", refused + "\"all:??@touch pwned?z.c\"\n", 1}));
}

// The first name the rule would write is the one named: the stem's
// source, then the source under -s, then the dependencies.
TEST(Names, FirstInTheOrderOfTheRule) {
  tree t;
  t.write("x#.c", "#include \"a=.h\"\n#include \"b;.h\"\n");
  t.write("a=.h", "");
  t.write("b;.h", "");
  t.write("y.c#", "#include \"a=.h\"\n#include \"b;.h\"\n");
  EXPECT_EQ(t.run({"x#.c"}), (result{"", refused + "\"x#.c\"\n", 1}));
  EXPECT_EQ(t.run({"-t", "fixed.o", "x#.c"}), (result{"", refused + "\"a=.h\"\n", 1}));
  EXPECT_EQ(t.run({"-s", "y.c#"}), (result{"", refused + "\"y.c#\"\n", 1}));
  EXPECT_EQ(t.run({"y.c#"}), (result{"", refused + "\"a=.h\"\n", 1}));
}

// clang-format off
const runcase stemcases[] = {
    {"template_text_is_make_text", {"-t", "$(OBJ)/%s.o", "-a", "$(ALL)", "-v", "V$", "a.c"},
     {"$(OBJ)/a.o: \n$(ALL): $(OBJ)/a.o \nV$ = $(OBJ)/a.o \n", "", 0}},
    {"dollar_in_the_stem", {"-t", "$(O)%s.o", "-v", "V", "-s", "d$.c"},
     {"$(O)d$$.o: d$$.c \nV = $(O)d$$.o \n", "", 0}},
    {"drive_before_nothing", {"c:a.c"}, {"c:a.obj: \n", "", 0}},
    {"drive_after_text", {"-t", "obj\\%s.o", "c:a.c"}, {"", refused + "\"c:a.c\"\n", 1}},
    {"drive_stem_unused", {"-t", "all.o", "c:a.c"}, {"all.o: \n", "", 0}},
    {"drive_written_by_s", {"-t", "obj\\%s.o", "-s", "-u", "a.c", "c:a.c"},
     {"obj/a.o: a.c \n", refused + "\"c:a.c\"\n", 1}},
    {"colon_after_the_drive", {"c:a:b.c"}, {"", refused + "\"c:a:b.c\"\n", 1}},
    {"percent_after_the_extension", {"-s", "a.c%"}, {"a.obj: a.c% \n", "", 0}},
    // A stem that ends in '\\' before the colon leaves no rule; under -u it
    // is a directory's name.
    {"backslash_ends_the_target", {"-t", "%s", "x\\.c"}, {"", refused + "\"x\\.c\"\n", 1}},
    {"slash_ends_the_target", {"-u", "-t", "%s", "x\\.c"}, {"x/: \n", "", 0}},
    // make reads this as a suffix rule and warns that it ignores the
    // dependencies: it says so itself, so the target is written.
    {"suffix_rule_form", {"-t", "%s.o", ".c.c"}, {".c.o: \n", "", 0}},
    {"backslash_then_template_text", {"-t", "%s.o", "x\\.c"}, {"x\\.o: \n", "", 0}},
};
// clang-format on

class StemNames : public testing::TestWithParam<runcase> {};

TEST_P(StemNames, Run) {
  LINUXONLYCASE(GetParam().name,
                {{"drive_before_nothing",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"},
                 {"drive_after_text",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"},
                 {"drive_stem_unused",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"},
                 {"drive_written_by_s",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"},
                 {"colon_after_the_drive",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"}});
  tree t;
  for (const char* f : {"a.c", "d$.c", "a:b.c", "a.c%", "x/.c", ".c.c"})
    t.write(f, "");
  EXPECT_EQ(t.run(GetParam().args), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(E2E, StemNames, testing::ValuesIn(stemcases),
                         [](const auto& info) { return std::string(info.param.name); });

// A doubled '$' takes its column: the line is measured as written.
TEST(Names, DollarsCountForTheWidth) {
  tree t;
  std::string h = std::string(30, 'd') + ".h";
  std::string d = std::string(30, '$') + ".h";
  t.write(h, "");
  t.write(d, "");
  t.write("m.c", "#include \"" + h + "\"\n#include \"" + d + "\"\n");
  // m.obj: 7, h 34 (41), then d written with 60 '$' (63) breaks.
  EXPECT_EQ(t.run({"m.c"}), (result{"m.obj: " + h + " \\\n\t" + std::string(60, '$') + ".h \n", "", 0}));
}

}  // namespace
