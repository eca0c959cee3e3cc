// Rule and summary lines end to end: targets, separators, templates, line
// breaking, texts of any length, many sources and output failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/resource.h>

#include "tests/tree.h"

namespace {

// main.c reaches inc\defs.h with -i inc; s.c reaches sub\inc\x.h with
// -i sub\inc; io.h is nowhere.
void sources(tree& t) {
  t.write("a.c", "");
  t.write("b.c", "");
  t.write("dir/main.c", "");
  t.write("main.c", "#include \"defs.h\"\n#include <io.h>\n");
  t.write("inc/defs.h", "#include <io.h>\n");
  t.write("s.c", "#include <x.h>\n");
  t.write("sub/inc/x.h", "");
  t.write("p%d.c", "");
}

class Rules : public testing::TestWithParam<runcase> {};

TEST_P(Rules, Run) {
  tree t;
  sources(t);
  EXPECT_EQ(t.run(GetParam().args), GetParam().want);
}

// clang-format off
const runcase runcases[] = {
    {"source_and_deps", {"-s", "-i", "inc", "main.c"}, {"main.obj: main.c inc\\defs.h \n", "", 0}},
    {"deps_without_source", {"-i", "inc", "main.c"}, {"main.obj: inc\\defs.h \n", "", 0}},
    {"target_keeps_directory", {"dir\\main.c"}, {"dir\\main.obj: \n", "", 0}},
    {"unix_target", {"-u", "dir\\main.c"}, {"dir/main.obj: \n", "", 0}},
    {"unix_source", {"-u", "-s", "dir\\main.c"}, {"dir/main.obj: dir/main.c \n", "", 0}},
    {"backslashed_deps", {"-s", "-i", "sub\\inc", "s.c"}, {"s.obj: s.c sub\\inc\\x.h \n", "", 0}},
    {"unix_deps", {"-u", "-s", "-i", "sub\\inc", "s.c"}, {"s.obj: s.c sub/inc/x.h \n", "", 0}},
    {"one_rule_per_source_in_order", {"-s", "b.c", "a.c", "b.c"},
     {"b.obj: b.c \na.obj: a.c \nb.obj: b.c \n", "", 0}},
    {"all_line", {"-a", "ALL", "a.c", "b.c"}, {"a.obj: \nb.obj: \nALL: a.obj b.obj \n", "", 0}},
    {"var_line", {"-v", "OBJS", "a.c", "b.c"}, {"a.obj: \nb.obj: \nOBJS = a.obj b.obj \n", "", 0}},
    {"summary_after_all_rules", {"-a", "A", "-s", "-i", "inc", "main.c", "a.c"},
     {"main.obj: main.c inc\\defs.h \na.obj: a.c \nA: main.obj a.obj \n", "", 0}},
    {"summary_of_templated_targets", {"-v", "V", "-t", "%s.o", "dir\\main.c", "a.c"},
     {"dir\\main.o: \na.o: \nV = dir\\main.o a.o \n", "", 0}},
    {"unix_names_template_and_targets",
     {"-u", "-t", "obj\\%s.o", "-a", "all\\objs", "-v", "V\\X", "dir\\main.c", "a.c"},
     {"obj/dir/main.o: \nobj/a.o: \nall/objs: obj/dir/main.o obj/a.o \nV/X = obj/dir/main.o obj/a.o \n", "", 0}},
    {"unix_first_byte_of_template_and_summary_names",
     {"-u", "-t", "\\obj\\%s.o", "-a", "\\all", "-v", "\\V", "a.c"},
     {"/obj/a.o: \n/all: /obj/a.o \n/V = /obj/a.o \n", "", 0}},
    {"names_kept_without_unix", {"-t", "obj\\%s.o", "-a", "all\\objs", "-v", "V\\X", "dir\\main.c"},
     {"obj\\dir\\main.o: \nall\\objs: obj\\dir\\main.o \nV\\X = obj\\dir\\main.o \n", "", 0}},

    // -t is a template: "%s" the stem, "%%" one '%'.
    {"template_percent", {"-t", "100%%_%s.o", "a.c"}, {"100%_a.o: \n", "", 0}},
    {"template_percent_then_s", {"-t", "%%s", "a.c"}, {"%s: \n", "", 0}},
    {"template_without_stem", {"-t", "all", "-a", "A", "a.c", "b.c"}, {"all: \nall: \nA: all all \n", "", 0}},
    {"percent_in_the_stem", {"-t", "x%s", "p%d.c"}, {"", "Nombre invalido para make: \"p%d.c\"\n", 1}},
    {"percent_in_the_default_target", {"p%d.c"}, {"", "Nombre invalido para make: \"p%d.c\"\n", 1}},
    {"percent_in_summary_names", {"-a", "%n%s", "-v", "%d", "a.c"}, {"a.obj: \n%n%s: a.obj \n%d = a.obj \n", "", 0}},
    {"template_d", {"-t", "%d", "a.c"}, {"", "Formato invalido: %d\n", 1}},
    {"template_n", {"-t", "%n", "a.c"}, {"", "Formato invalido: %n\n", 1}},
    {"template_two_stems", {"-t", "%s%s", "a.c"}, {"", "Formato invalido: %s%s\n", 1}},
    {"template_trailing_percent", {"-t", "%s.o%", "a.c"}, {"", "Formato invalido: %s.o%\n", 1}},
    {"template_lone_percent", {"-t", "%", "a.c"}, {"", "Formato invalido: %\n", 1}},
    {"template_width", {"-t", "%5s", "a.c"}, {"", "Formato invalido: %5s\n", 1}},
    {"template_capital_s", {"-t", "%S", "a.c"}, {"", "Formato invalido: %S\n", 1}},
    {"template_refused_though_a_later_one_is_valid", {"-t", "%d", "-t", "%s.o", "a.c"},
     {"", "Formato invalido: %d\n", 1}},
    {"template_refused_though_an_earlier_was_valid", {"-t", "%s.o", "-t", "%s%", "a.c"},
     {"", "Formato invalido: %s%\n", 1}},
    {"template_refused_before_a_bad_letter", {"-t", "%d", "-x", "a.c"}, {"", "Formato invalido: %d\n", 1}},
    {"template_refused_with_no_source", {"-t", "%n"}, {"", "Formato invalido: %n\n", 1}},
    {"bad_letter_before_template", {"-x", "-t", "%d", "a.c"}, {"", usage, 1}},

    // A failure keeps the rules already written and writes no summary.
    {"later_source_fails", {"-a", "A", "a.c", "missing.c", "b.c"},
     {"a.obj: \n", "Imposible abrir \"missing.c\"\n", 1}},
    {"missing_header_after_a_rule", {"-c", "-i", "inc", "a.c", "main.c"},
     {"a.obj: \n", "No se encuentra io.h\n", 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(E2E, Rules, testing::ValuesIn(runcases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string name(size_t length, char c) {
  return std::string(length, c);
}

// Each word takes its length plus one; a word that brings the count to 75
// is put on a new line that starts at 8. Widths are chosen on both sides of
// the limit: every broken line below is exactly 75 columns with its
// backslash, or shorter by one.
TEST(Width, BreaksAtTheLimit) {
  tree t;
  std::string h62 = name(60, 'a') + ".h", h9 = name(7, 'b') + ".h", h55 = name(53, 'c') + ".h",
              h64 = name(62, 'e') + ".h";
  for (const std::string& h : {h62, h9, h55, h64})
    t.write(h, "");
  t.write("x", "");
  t.write("y", "");
  t.write("m.c", "#include \"" + h62 + "\"\n#include \"" + h9 + "\"\n#include \"" + h55 +
                     "\"\n#include \"x\"\n#include \"" + h64 + "\"\n#include \"y\"\n");
  // m.obj: 7, m.c 11, h62 74; h9 breaks (18), h55 74; x breaks (10); h64
  // breaks (73); y breaks (10).
  std::string want =
      "m.obj: m.c " + h62 + " \\\n\t" + h9 + " " + h55 + " \\\n\tx \\\n\t" + h64 + " \\\n\ty \n";
  EXPECT_EQ(t.run({"-s", "m.c"}), (result{want, "", 0}));
}

TEST(Width, FirstWordOf74OrMoreIsPrecededByTheContinuation) {
  tree t;
  t.write("a.c", "");
  // The target with its colon: 73 characters fit, 74 do not.
  EXPECT_EQ(t.run({"-t", name(72, 't'), "a.c"}), (result{name(72, 't') + ": \n", "", 0}));
  EXPECT_EQ(t.run({"-t", name(73, 't'), "-s", "a.c"}),
            (result{"\\\n\t" + name(73, 't') + ": \\\n\ta.c \n", "", 0}));
  // Summary heads: the name and ":" or " =".
  EXPECT_EQ(t.run({"-a", name(73, 'A'), "-v", name(71, 'V'), "a.c"}),
            (result{"a.obj: \n\\\n\t" + name(73, 'A') + ": \\\n\ta.obj \n" + name(71, 'V') +
                        " = \\\n\ta.obj \n",
                    "", 0}));
  EXPECT_EQ(t.run({"-a", name(72, 'A'), "-v", name(72, 'V'), "a.c"}),
            (result{"a.obj: \n" + name(72, 'A') + ": \\\n\ta.obj \n\\\n\t" + name(72, 'V') +
                        " = \\\n\ta.obj \n",
                    "", 0}));
}

// A word of more than 31 bytes (longer than the 32-byte block with its
// space) is placed another way than a shorter one, and so are the rule's
// target and source. After any of them is carried to a new line, the count
// starts from the tab's 8 and the word's own width: a next word that
// reaches column 74 stays on the line, one that reaches 75 breaks.
TEST(Width, AfterACarriedLongWord) {
  tree t;
  // Columns with the space: a and b 40, f and g 33, h 34 (longer than the
  // block); d 26, e 27, k and l 31.
  std::string a = name(37, 'a') + ".h", b = name(37, 'b') + ".h", f = name(30, 'f') + ".h",
              g = name(30, 'g') + ".h", h = name(31, 'h') + ".h", d = name(23, 'd') + ".h",
              e = name(24, 'e') + ".h", k = name(28, 'k') + ".h", l = name(28, 'l') + ".h";
  for (const std::string& x : {a, b, f, g, h, d, e, k, l})
    t.write(x, "");
  t.write("m.c", inc(a) + inc(b) + inc(d));
  t.write("n.c", inc(a) + inc(b) + inc(e));
  t.write("o.c", inc(a) + inc(f) + inc(g));
  t.write("p.c", inc(a) + inc(f) + inc(h));
  // m.obj: 7, a 47; b breaks (48): d 74, e 75 breaks; f breaks (41): g
  // 74, h 75 breaks.
  std::string want = "m.obj: " + a + " \\\n\t" + b + " " + d + " \n";
  want += "n.obj: " + a + " \\\n\t" + b + " \\\n\t" + e + " \n";
  want += "o.obj: " + a + " \\\n\t" + f + " " + g + " \n";
  want += "p.obj: " + a + " \\\n\t" + f + " \\\n\t" + h + " \n";
  EXPECT_EQ(t.run({"m.c", "n.c", "o.c", "p.c"}), (result{want, "", 0}));
  // Under -s the head is the target and the source. A target of 74
  // characters or more with its colon is carried and carries the source
  // too, which then counts from the tab: q.c 12, k 43, l 74. After a
  // target of 70 columns a source of 4 reaches 74 and one of 5 breaks
  // (13): k 44, l 75 breaks.
  t.write("q.c", inc(k) + inc(l));
  t.write("r.c", "");
  t.write("rr.c", inc(k) + inc(l));
  EXPECT_EQ(t.run({"-s", "-t", name(73, 't'), "q.c"}),
            (result{"\\\n\t" + name(73, 't') + ": \\\n\tq.c " + k + " " + l + " \n", "", 0}));
  EXPECT_EQ(t.run({"-s", "-t", name(68, 't'), "r.c", "rr.c"}),
            (result{name(68, 't') + ": r.c \n" + name(68, 't') + ": \\\n\trr.c " + k + " \\\n\t" + l + " \n",
                    "", 0}));
}

// Summary lines are written word by word, a third way: the same limits
// hold there. V = 4, then 70 reaches 74; 6 breaks (14), 60 reaches 74; 2
// breaks (10), 65 reaches 75 and breaks (73); 2 reaches 75 and breaks.
TEST(Width, SummaryBreaksAtTheLimit) {
  tree t;
  std::vector<std::string> stems = {name(69, 'a'), "bbbbb", name(59, 'c'), "x", name(64, 'e'), "y"};
  std::vector<std::string> args = {"-t", "%s", "-v", "V"};
  std::string rules;
  for (const std::string& s : stems) {
    t.write(s + ".c", "");
    args.push_back(s + ".c");
    rules += s + ": \n";
  }
  EXPECT_EQ(t.run(args),
            (result{rules + "V = " + stems[0] + " \\\n\t" + stems[1] + " " + stems[2] + " \\\n\t" + stems[3] +
                        " \\\n\t" + stems[4] + " \\\n\t" + stems[5] + " \n",
                    "", 0}));
}

// Under -u a path from the root is written from its first byte on: the
// source, the target made from it, a header beside it and one in an -i
// directory given from the root all begin with '/'. Where the tree lies
// sets the words' lengths, so the line wanted is broken here by the rule.
TEST(UnixNames, PathsFromTheRoot) {
  tree t;
  t.write("a.c", inc("x.h") + angle("y.h"));
  t.write("x.h", "");
  t.write("inc/y.h", "");
  std::string dos = t.real(), low = t.real();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  for (char& c : low)
    c = char(tolower(c));
  std::string want;
  long col = 0;
  for (const char* w : {"/a.obj:", "/a.c", "/x.h", "/inc/y.h"}) {
    long n = long(low.size() + strlen(w)) + 1;
    col += n;
    if (col >= 75) {
      want += "\\\n\t";
      col = n + 8;
    }
    want += low + w + " ";
  }
  EXPECT_EQ(t.run({"-u", "-s", "-i", dos + "\\inc", dos + "\\a.c"}), (result{want + "\n", "", 0}));
}

// Targets, stems, summary heads and words far beyond any 16-bit or
// fixed-buffer size.
TEST(LongTexts, TargetsAndSummaryHeads) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  tree t;
  t.write("a.c", "");
  for (size_t n : {size_t(1000), size_t(100000)}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(t.run({"-t", name(n, 't') + "%s.o", "-s", "a.c"}),
              (result{"\\\n\t" + name(n, 't') + "a.o: \\\n\ta.c \n", "", 0}));
    EXPECT_EQ(t.run({"-a", name(n, 'A'), "-v", name(n, 'V'), "a.c", "a.c"}),
              (result{"a.obj: \na.obj: \n\\\n\t" + name(n, 'A') + ": \\\n\ta.obj a.obj \n\\\n\t" +
                          name(n, 'V') + " = \\\n\ta.obj a.obj \n",
                      "", 0}));
  }
}

TEST(LongTexts, StemAndDependencyOfAThousandCharacters) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  tree t;
  std::string dir, dosdir;
  for (int i = 0; i < 9; i++) {
    dir += (i ? "/" : "") + name(110, char('d' + i % 2));
    dosdir += (i ? "\\" : "") + name(110, char('d' + i % 2));
  }
  t.write(dir + "/x.c", "#include \"h.h\"\n");
  t.write(dir + "/h.h", "");
  std::string src = dosdir + "\\x.c";
  ASSERT_EQ(src.size(), 1002u);
  EXPECT_EQ(t.run({"-s", src}),
            (result{"\\\n\t" + dosdir + "\\x.obj: \\\n\t" + src + " \\\n\t" + dosdir + "\\h.h \n", "", 0}));
  EXPECT_EQ(t.run({"-s", "-u", src}),
            (result{"\\\n\t" + dir + "/x.obj: \\\n\t" + dir + "/x.c \\\n\t" + dir + "/h.h \n", "", 0}));
}

TEST(LongTexts, MessageNamingALongSource) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  tree t;
  std::string src = name(100000, 'q') + ".c";
  EXPECT_EQ(t.run({src}), (result{"", "Imposible abrir \"" + src + "\"\n", 1}));
}

// Rules far past the output buffer: each begins wherever the one before
// ended, so that some of them straddle the end of the buffer, and every
// copy is whole.
TEST(LongOutput, RulesAcrossTheBuffer) {
  tree t;
  std::string m;
  for (int i = 0; i < 12; i++) {
    std::string h = "h" + std::string(size_t(i * 5 % 23), 'x') + std::to_string(i) + ".h";
    t.write(h, "");
    m += inc(h);
  }
  t.write("m.c", m);
  result one = t.run({"-s", "m.c"});
  ASSERT_EQ(one.status, 0);
  ASSERT_NE((size_t(1) << 20) % one.out.size(), 0u);
  const size_t n = 3 * (size_t(1) << 20) / one.out.size();
  t.write("list", repeat("m.c ", n));
  result r = t.run({"-s", "@list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.size(), n * one.out.size());
  EXPECT_TRUE(r.out == repeat(one.out, n));
}

// The last byte of a run alone in the output buffer (2^20 bytes, filled
// until a piece does not fit) is written too. Two rules take 16 bytes; a
// summary head of h + 5 bytes (the continuation, the name, ':' and a space)
// is more than the 2^20 - 16 left and starts a buffer, which the targets,
// 9 bytes with their continuation and 6, fill to its end when h is 2^20 -
// 20. The line's newline then starts a buffer of its own. The name comes
// in a response file: an argument holds at most 128 KiB.
TEST(LongOutput, LastByteAloneInTheBuffer) {
  tree t;
  t.write("a.c", "");
  const std::string head = name((size_t(1) << 20) - 20, 'A');
  t.write("list", "-a " + head + " a.c a.c");
  const std::string want = "a.obj: \na.obj: \n\\\n\t" + head + ": \\\n\ta.obj a.obj \n";
  result r = t.run({"@list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.size(), want.size());
  EXPECT_TRUE(r.out == want);
}

// Hundreds of thousands of arguments need more room than the default
// argument limit gives; it follows the stack limit, which children inherit.
class ManyArguments : public testing::Test {
 protected:
  void SetUp() override {
    getrlimit(RLIMIT_STACK, &saved);
    struct rlimit rl = saved;
    rlim_t want = rlim_t(64) << 20;
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
      rl.rlim_cur = rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= want ? want : rl.rlim_max;
      setrlimit(RLIMIT_STACK, &rl);
    }
    t.write("a.c", "");
    t.write("main.c", "#include \"defs.h\"\n");
    t.write("inc/defs.h", "");
  }
  void TearDown() override { setrlimit(RLIMIT_STACK, &saved); }

  struct rlimit saved;
  tree t;
};

TEST_F(ManyArguments, RulesAndASummaryOfThemAll) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  const size_t n = 200000;
  std::vector<std::string> args{"-a", "ALL"};
  args.insert(args.end(), n, "a.c");
  result r = t.run(args);
  // "ALL: " and 11 targets of 6 columns reach 71; each line after it starts
  // at 8 and holds 11 more (up to 74): 11 + 18180 * 11 + 9 = 200000.
  std::string w = "a.obj ";
  std::string summary = "ALL: " + repeat(w, 11) + "\\\n" + repeat("\t" + repeat(w, 11) + "\\\n", 18180) +
                        "\t" + repeat(w, 9) + "\n";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.size(), n * 8 + summary.size());
  EXPECT_EQ(r.out.substr(0, 24), "a.obj: \na.obj: \na.obj: \n");
  EXPECT_TRUE(r.out.substr(0, n * 8) == repeat("a.obj: \n", n));
  EXPECT_TRUE(r.out.substr(n * 8) == summary);
}

TEST_F(ManyArguments, OptionsBeyondAnyShortCount) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  std::vector<std::string> args;
  for (int i = 0; i < 100000; i++) {
    args.push_back("-i");
    args.push_back("inc");
  }
  args.push_back("-s");
  args.push_back("main.c");
  EXPECT_EQ(t.run(args), (result{"main.obj: main.c inc\\defs.h \n", "", 0}));
}

// More than the output buffer holds is written before the failure; all of
// it stays.
TEST_F(ManyArguments, RulesStayWhenALaterSourceFails) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  const size_t n = 150000;
  std::vector<std::string> args(n, "a.c");
  args.push_back("missing.c");
  args.push_back("a.c");
  result r = t.run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Imposible abrir \"missing.c\"\n");
  EXPECT_EQ(r.out.size(), n * 8);
  EXPECT_TRUE(r.out == repeat("a.obj: \n", n));
}

TEST_F(ManyArguments, FullDiskInTheMiddleOfTheRun) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  std::vector<std::string> args(200000, "a.c");
  EXPECT_EQ(t.run(args, "", {stdoutmode::file, "/dev/full"}),
            (result{"", "Imposible escribir la salida\n", 1}));
}

struct outcase {
  const char* name;
  std::vector<std::string> args;
  stdoutmode out;
  result want;
};

void PrintTo(const outcase& c, std::ostream* os) {
  *os << c.name;
}

class Output : public testing::TestWithParam<outcase> {};

TEST_P(Output, Run) {
  tree t;
  sources(t);
  EXPECT_EQ(t.run(GetParam().args, "", GetParam().out), GetParam().want);
}

const stdoutmode full{stdoutmode::file, "/dev/full"};
const stdoutmode closed{stdoutmode::closed, ""};
const std::string cantwrite = "Imposible escribir la salida\n";

const outcase outcases[] = {
    {"rule_to_full", {"a.c"}, full, {"", cantwrite, 1}},
    {"summary_to_full", {"-a", "A", "-v", "V", "a.c"}, full, {"", cantwrite, 1}},
    {"help_to_full", {"-h"}, full, {"", cantwrite, 1}},
    {"rule_to_closed", {"a.c"}, closed, {"", cantwrite, 1}},
    {"help_to_closed", {"-h"}, closed, {"", cantwrite, 1}},
    // One failure, one message: the flush before it fails as well.
    {"source_fails_with_full", {"a.c", "missing.c"}, full, {"", "Imposible abrir \"missing.c\"\n", 1}},
    {"header_fails_with_full", {"-c", "a.c", "main.c"}, full, {"", "No se encuentra defs.h\n", 1}},
    {"usage_with_full", {"-x", "a.c"}, full, {"", usage, 1}},
    {"template_with_full", {"-t", "%d", "a.c"}, full, {"", "Formato invalido: %d\n", 1}},
};

INSTANTIATE_TEST_SUITE_P(E2E, Output, testing::ValuesIn(outcases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, ReachesAFile) {
  tree t;
  sources(t);
  EXPECT_EQ(t.run({"-s", "-a", "A", "a.c", "b.c"}, "", {stdoutmode::file, t.dir() + "/deps.mk"}),
            (result{"", "", 0}));
  EXPECT_EQ(t.read("deps.mk"), hostlines("a.obj: a.c \nb.obj: b.c \nA: a.obj b.obj \n"));
}

}  // namespace
