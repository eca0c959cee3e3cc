// Wildcard sources: each source argument is replaced by the normal files it
// matches, rebuilt in lower case under the pattern's directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/tree.h"

namespace {

// Every case runs on this one set of names, so a new file can change the wanted output of several
// patterns at once: a root file d.c, say, would join the matches of both "*.c" and "?.c".
void writetree(tree& t) {
  // The names under order/ tell lower-case sorting from the alternatives. '_' (0x5F) lies between
  // the upper-case and lower-case letters, so the names as written would sort B.C, C.c, _x.c, a.c,
  // and an upper-case comparison would put _x.c last; the wanted order is _x, a, b, c.
  for (const char* f : {"A.C", "b.c", "Cc.C", "MAIN.C", ".Hid.C", "notes.txt", "noext", "src/B.C",
                        "src/MAIN.C", "src/x.h", "Sub/Z.c", "order/B.C", "order/_x.c", "order/a.c",
                        "order/C.c", "twins/dup.c", "twins/DUP.C", "odd/*x.c", "odd/a.c"})
    t.write(f, "");
  // The one source with content: its x.h must turn up as src\x.h, which shows that a source found
  // by a pattern still has its quoted names looked up in its own directory.
  t.write("src/A.C", "#include \"x.h\"\n");
  t.mkdir("dir.c");
  // A link to a regular file counts as a normal file and is listed under its own name, so link.c
  // appears in rootc; the two links after it lead to nothing and to a directory, and do not.
  t.symlink("b.c", "link.c");
  t.symlink("nowhere", "dead.c");
  t.symlink("dir.c", "ldir.c");
  // Opening a FIFO for reading waits until a writer comes, and none does here, which is why run()
  // sets a time limit.
  if (mkfifo((t.real() + "/pipe.c").c_str(), 0644) != 0)
    throw std::runtime_error("mkfifo failed");
}

// Runs under a timeout, so that a FIFO that blocks shows as status 124.
result run(const tree& t, const std::vector<std::string>& args) {
  // timeout takes its limit in seconds first, then the program. With -s put in for every case,
  // each rule names its source, so the wanted text shows how a matched name was rebuilt.
  std::vector<std::string> a{"10", zarnbinary(), "-s"};
  a.insert(a.end(), args.begin(), args.end());
  return t.runprogram("/usr/bin/timeout", a);
}

class Wild : public testing::TestWithParam<runcase> {};

TEST_P(Wild, Run) {
  // These names repeat entries of runcases, so a case renamed there must be renamed here too.
  LINUXONLYCASE(GetParam().name,
                {{"bare_names", "a FIFO among the sources (Wine lists it as a file)"},
                 {"star_in_a_name", "'*' in a name, which Windows cannot hold"},
                 {"dot_star_matches_no_dot", "a FIFO among the sources (Wine lists it as a file)"},
                 {"drive_only",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"},
                 {"drive_and_directory",
                  "every drive letter names the one Linux file system; on Windows c: is a real drive"}});
  tree t;
  writetree(t);
  // This is the run() above, with its time limit and -s, not the tree's own member.
  EXPECT_EQ(run(t, GetParam().args), GetParam().want);
}

// Must stay defined above runcases, whose initialisers read it: objects in one file are
// initialised in order of definition.
const std::string rootc = "a.obj: a.c \nb.obj: b.c \ncc.obj: cc.c \nlink.obj: link.c \nmain.obj: main.c \n";
const std::string srcc =
    "src\\a.obj: src\\a.c src\\x.h \nsrc\\b.obj: src\\b.c \nsrc\\main.obj: src\\main.c \n";

// clang-format off
const runcase runcases[] = {
    // Directories, hidden files, FIFOs and dangling links are left out.
    {"bare_names", {"*.c"}, {rootc, "", 0}},
    {"under_a_directory", {"src/*.c"}, {srcc, "", 0}},
    {"case_ignored_everywhere", {"SRC\\*.C"}, {srcc, "", 0}},
    {"unix_separators", {"-u", "src\\?.c"}, {"src/a.obj: src/a.c src/x.h \nsrc/b.obj: src/b.c \n", "", 0}},
    {"drive_only", {"c:*.c"},
     {"c:a.obj: c:a.c \nc:b.obj: c:b.c \nc:cc.obj: c:cc.c \nc:link.obj: c:link.c \nc:main.obj: c:main.c \n",
      "", 0}},
    {"drive_and_directory", {"c:src\\?.c"}, {"c:src\\a.obj: c:src\\a.c c:src\\x.h \nc:src\\b.obj: c:src\\b.c \n", "", 0}},
    {"mixed_case_directory", {"sub/*"}, {"sub\\z.obj: sub\\z.c \n", "", 0}},
    {"sorted_by_lower_case_name", {"order/*"},
     {"order\\_x.obj: order\\_x.c \norder\\a.obj: order\\a.c \norder\\b.obj: order\\b.c \n"
      "order\\c.obj: order\\c.c \n", "", 0}},
    // A '*' matches a '*' in a name; make would expand it again, so the
    // name is refused.
    {"star_in_a_name", {"odd/*.c"}, {"", "Nombre invalido para make: \"odd\\*x.c\"\n", 1}},
    {"dot_star_matches_no_dot", {"*.*"},
     {rootc + "noext.obj: noext \nnotes.obj: notes.txt \n", "", 0}},
    {"no_dot_only", {"NOEXT.*"}, {"noext.obj: noext \n", "", 0}},
    {"plain_name_lowered", {"Main.C", "SRC\\MAIN.C"}, {"main.obj: main.c \nsrc\\main.obj: src\\main.c \n", "", 0}},
    {"names_differing_in_case", {"twins\\dup.c"}, {"twins\\dup.obj: twins\\dup.c \ntwins\\dup.obj: twins\\dup.c \n", "", 0}},
    {"in_argument_order", {"src/b*", "b.c", "*a*.c"},
     {"src\\b.obj: src\\b.c \nb.obj: b.c \na.obj: a.c \nmain.obj: main.c \n", "", 0}},
    {"duplicates_kept", {"-a", "ALL", "a.c", "A.C", "?.c"},
     {"a.obj: a.c \na.obj: a.c \na.obj: a.c \nb.obj: b.c \nALL: a.obj a.obj a.obj b.obj \n", "", 0}},
    // Arguments that match nothing pass through as typed.
    {"no_match", {"b.c", "X*.C"}, {"b.obj: b.c \n", "Imposible abrir \"X*.C\"\n", 1}},
    {"directory", {"DIR.C"}, {"", "Imposible abrir \"DIR.C\"\n", 1}},
    {"only_a_directory_matches", {"dir.*"}, {"", "Imposible abrir \"dir.*\"\n", 1}},
    {"link_to_a_directory", {"ldir.c"}, {"", "Imposible abrir \"ldir.c\"\n", 1}},
    {"dangling_link", {"dead.c"}, {"", "Imposible abrir \"dead.c\"\n", 1}},
    {"fifo", {"pipe.c"}, {"", "Imposible abrir \"pipe.c\"\n", 1}},
    {"hidden_file_as_typed", {".Hid.C", ".hid.c"}, {".Hid.obj: .Hid.C \n.hid.obj: .hid.c \n", "", 0}},
    {"missing_directory", {"nosuch/*.c"}, {"", "Imposible abrir \"nosuch/*.c\"\n", 1}},
    {"wildcard_in_a_directory", {"s*/a.c"}, {"", "Imposible abrir \"s*/a.c\"\n", 1}},
    {"trailing_separator", {"src/"}, {"", "Imposible abrir \"src/\"\n", 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(E2E, Wild, testing::ValuesIn(runcases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
