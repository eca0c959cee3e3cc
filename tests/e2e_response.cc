// Response files: an argument @file stands for the words of the file, in
// its place and in the place of everything after it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/tree.h"

namespace {

// Files for both runs of a case. Most expected results are another run's, so the headers matter
// mainly in being the same for both.
void writesources(tree& t) {
  t.write("a.c", "#include \"defs.h\"\n");
  t.write("b.c", "#include <io.h>\n");
  t.write("c.c", "");
  t.write("INC/DEFS.H", "#include <io.h>\n");
  t.write("inc/io.h", "");
  // The two words that "a.c b.c" in quotes splits into. Both must exist for quotes_do_not_group to
  // end with 0; a reader that grouped would look for one name with a space in it.
  t.write("\"a.c", "");
  t.write("b.c\"", "");
  t.write("@b.c", "");
}

struct responsecase {
  const char* name;
  std::vector<std::string> args;  // naming the response file "lista"
  // Written byte for byte. A text with a NUL needs its length given, as in nul_ends_the_text: 3 +
  // 1 + 3 + 1 + 3 = 11.
  std::string lista;
  std::vector<std::string> same;  // the same run given on the command line
  // Wanted of the direct run, so that two runs failing alike do not pass for a case that should
  // succeed.
  int status;
};

void PrintTo(const responsecase& c, std::ostream* os) {
  *os << c.name;
}

class Response : public testing::TestWithParam<responsecase> {};

TEST_P(Response, SameAsTheCommandLine) {
  const responsecase& c = GetParam();
  LINUXONLYCASE(c.name,
                {{"quotes_do_not_group", "'\"' in a name, which Windows cannot hold"},
                 {"high_byte_is_part_of_a_word", "a name that is not UTF-8, which Windows cannot hold"}});
  tree t;
  writesources(t);
  t.write("lista", c.lista);
  // The command line run is the reference: its status is checked first, then the response file
  // must give the same output, error and status.
  result direct = t.run(c.same);
  EXPECT_EQ(direct.status, c.status) << direct;
  EXPECT_EQ(t.run(c.args), direct);
}

// clang-format off
const responsecase responsecases[] = {
    {"options_and_sources", {"-s", "@lista"}, "-i inc\na.c b.c\n", {"-s", "-i", "inc", "a.c", "b.c"}, 0},
    {"everything_in_the_file", {"@lista"}, "-s -u -a ALL -v V -t %s.o -i inc a.c b.c c.c",
     {"-s", "-u", "-a", "ALL", "-v", "V", "-t", "%s.o", "-i", "inc", "a.c", "b.c", "c.c"}, 0},
    {"crlf_and_final_ctrlz", {"@lista"}, "-s\r\n-i inc\r\na.c\r\nb.c\r\n\x1a",
     {"-s", "-i", "inc", "a.c", "b.c"}, 0},
    {"ctrlz_in_the_middle", {"-s", "@lista"}, "a.c\x1a" "b.c\n", {"-s", "a.c", "b.c"}, 0},
    {"tab_and_form_feed", {"@lista"}, "-s\ta.c\fb.c\r", {"-s", "a.c", "b.c"}, 0},
    {"nul_ends_the_text", {"-s", "@lista"}, std::string("a.c\0b.c c.c", 11), {"-s", "a.c"}, 0},
    {"quotes_do_not_group", {"-s", "@lista"}, "\"a.c b.c\"\n", {"-s", "\"a.c", "b.c\""}, 0},
    {"vt_is_part_of_a_word", {"-s", "@lista"}, "a.c\vb.c", {"-s", "a.c\vb.c"}, 1},
    {"high_byte_is_part_of_a_word", {"-s", "@lista"}, "a.c\xa0" "b.c", {"-s", "a.c\xa0" "b.c"}, 1},
    {"rest_of_the_line_dropped", {"-s", "a.c", "@lista", "b.c"}, "c.c", {"-s", "a.c", "c.c"}, 0},
    {"second_marker_dropped", {"@lista", "@missing"}, "a.c", {"a.c"}, 0},
    {"options_after_the_marker_dropped", {"@lista", "-h", "a.c"}, "-c", {"-c"}, 1},
    {"help_in_the_file", {"@lista"}, "-h a.c", {"-h", "a.c"}, 0},
    {"bad_option_in_the_file", {"@lista"}, "-x a.c", {"-x", "a.c"}, 1},
    {"name_as_dos_path", {"-s", "@.\\LISTA"}, "a.c", {"-s", "a.c"}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(E2E, Response, testing::ValuesIn(responsecases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a marker on the command line is expanded. Were "@b.c" expanded here, the text of b.c would
// be read as arguments instead of @b.c getting a rule.
TEST(Response, MarkerInsideTheFileIsAnOrdinaryArgument) {
  tree t;
  writesources(t);
  t.write("lista", "-s @b.c a.c");
  EXPECT_EQ(t.run({"@lista"}), (result{"@b.obj: @b.c \na.obj: a.c \n", "", 0}));
}

TEST(Response, EmptyFileLeavesNoSource) {
  tree t;
  writesources(t);
  t.write("empty", "");
  // Nothing but separators: space, tab, CR, LF, form feed and Ctrl-Z.
  t.write("blank", " \t\r\n\f\x1a\r\n");
  EXPECT_EQ(t.run({"@empty"}), (result{"", usage, 1}));
  EXPECT_EQ(t.run({"-s", "@blank", "a.c"}), (result{"", usage, 1}));
  // What stands before the marker stays, so a.c still gets its rule although the file adds
  // nothing; b.c is dropped.
  EXPECT_EQ(t.run({"a.c", "@empty", "b.c"}), (result{"a.obj: \n", "", 0}));
}

// The response file is opened before any option is acted on: neither "-h" nor the bad "-x" ahead
// of the marker has an effect.
TEST(Response, FileThatCannotBeOpenedEndsTheRunFirst) {
  tree t;
  writesources(t);
  t.mkdir("sub");
  t.symlink("nowhere", "dead");
  t.symlink("sub", "linkdir");
  // Asserted, because without the FIFO its case would pass merely as a missing file. Nothing
  // writes to it, so an ordinary blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo((t.real() + "/fifo").c_str(), 0644), 0);
  struct {
    std::vector<std::string> args;
    // The name as the message shows it: case and final slash kept, empty for a lone "@", and
    // "%s%n%d" not taken as a format.
    std::string name;
  } cases[] = {
      {{"-h", "@missing"}, "missing"},
      {{"-x", "a.c", "@MISSING.TXT"}, "MISSING.TXT"},
      {{"@sub"}, "sub"},
      {{"@sub/"}, "sub/"},
      {{"@dead"}, "dead"},
      {{"@linkdir"}, "linkdir"},
      {{"-s", "@fifo"}, "fifo"},
      {{"a.c", "@"}, ""},
      {{"@%s%n%d"}, "%s%n%d"},
  };
  for (auto& c : cases) {
    // A FIFO must not hang the run: the timeout would end it with 124.
    std::vector<std::string> args{"10", zarnbinary()};
    // timeout hands on the status of the program it runs, so the 1 wanted below is zarn's own.
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(t.runprogram("/usr/bin/timeout", args),
              (result{"", "fileargs: imposible abrir " + c.name + "\n", 1}))
        << c.args.back();
  }
}

// Well past any 16-bit size: thousands of words, all read, in order.
TEST(Response, LargeFile) {
  LINUXONLY("a command line longer than Windows' 32,767 characters");
  tree t;
  std::string lista = "-s\r\n";
  std::vector<std::string> same{"-s"};
  std::string want;
  // Stems have a fixed width, n10000_abcdefg to n15999_abcdefg. A rule takes 37 bytes with its
  // newline, so none is broken over two lines.
  for (int i = 0; i < 6000; i++) {
    std::string stem = "n" + std::to_string(10000 + i) + "_abcdefg";
    t.write(stem + ".c", "");
    same.push_back(stem + ".c");
    lista += same.back() + (i % 10 == 9 ? "\r\n" : " ");
    want += stem + ".obj: " + stem + ".c \n";
  }
  // Ten words of 16 bytes with nine spaces and a CRLF make 171 bytes; 600 such lines and the first
  // 4 bytes make 102604.
  ASSERT_GT(lista.size(), 100000u);
  t.write("lista", lista);
  result r = t.run({"@lista"});
  // Checked against the built text first, so a word lost, repeated or moved shows even if both
  // runs agree.
  EXPECT_EQ(r, (result{want, "", 0}));
  EXPECT_EQ(t.run(same), r);
}

}  // namespace
