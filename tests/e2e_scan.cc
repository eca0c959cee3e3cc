// Following include lines through fixture trees: the order of the
// dependencies, the lookup, recognising directives, DOS text, the
// case-insensitive host lookup and the failures, run through the binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/tree.h"

namespace {

namespace fs = std::filesystem;
using files = std::vector<std::pair<std::string, std::string>>;

struct scancase {
  const char* name;
  files tree;
  std::vector<std::string> args;
  result want;
};

void PrintTo(const scancase& c, std::ostream* os) {
  *os << c.name;
}

class Scan : public testing::TestWithParam<scancase> {};

TEST_P(Scan, Run) {
  LINUXONLYCASE(GetParam().name, {{"else_first_match_in_byte_order", "two names that differ only in case"}});
  tree t;
  for (const auto& [path, content] : GetParam().tree)
    t.write(path, content);
  EXPECT_EQ(t.run(GetParam().args), GetParam().want);
}

const std::string x198(198, 'x'), x199(199, 'x');
const std::string deep = "a_directory_with_a_rather_long_name/and_another_one_below_it/and_a_third_level_too";

// clang-format off
const scancase scancases[] = {
    // Order and listing once.
    {"depth_first_in_order_of_discovery",
     {{"a.c", inc("x.h") + inc("y.h") + inc("w.h")},
      {"x.h", inc("z.h") + inc("y.h")},
      {"z.h", inc("x.h")},
      {"y.h", inc("w.h")},
      {"w.h", ""},
      {"b.c", inc("y.h") + inc("z.h")}},
     {"-s", "a.c", "b.c"},
     {"a.obj: a.c x.h z.h y.h w.h \nb.obj: b.c y.h w.h z.h x.h \n", "", 0}},
    {"mutual_and_self_includes_end",
     {{"m.c", inc("p.h") + inc("r.h")}, {"p.h", inc("q.h")}, {"q.h", inc("p.h")}, {"r.h", inc("r.h")}},
     {"m.c"},
     {"m.obj: p.h q.h r.h \n", "", 0}},
    {"one_header_under_many_spellings",
     {{"s.c", inc("inc\\x.h") + inc("inc/x.h") + inc("INC\\X.H") + inc("inc\\.\\x.h") + inc("./inc/x.h") +
                  inc("sub\\..\\inc\\x.h") + angle("x.h")},
      {"inc/x.h", inc("sub/../inc/./x.h") + inc("inc/y.h")},
      {"inc/y.h", inc("inc\\x.h")},
      {"sub/keep", ""}},
     {"-i", "inc", "s.c"},
     {"s.obj: inc\\x.h inc/y.h \n", "", 0}},
    {"header_includes_the_source",
     {{"m.c", inc("a.h") + inc("b.h")}, {"a.h", inc("m.c") + inc("c.h")}, {"b.h", ""}, {"c.h", ""}},
     {"-s", "m.c"},
     {"m.obj: m.c a.h m.c b.h c.h \n", "", 0}},
    {"same_file_past_80_characters",
     {{"s.c", inc(deep + "/x.h") + inc(deep + "\\x.h")},
      {deep + "/x.h", inc(deep + "/./y.h")},
      {deep + "/y.h", inc(deep + "/sub/../x.h") + inc(deep + "\\y.h")},
      {deep + "/sub/keep", ""}},
     {"s.c"},
     {"s.obj: \\\n\t" + deep + "/x.h \\\n\t" + deep + "/./y.h \n", "", 0}},

    // Where names are looked up.
    {"quoted_beside_the_source_first",
     {{"src/main.c", inc("q.h")}, {"src/q.h", ""}, {"i1/q.h", ""}},
     {"-s", "-i", "i1", "src\\main.c"},
     {"src\\main.obj: src\\main.c src\\q.h \n", "", 0}},
    {"quoted_then_the_include_path_in_order",
     {{"src/main.c", inc("q.h")}, {"i1/q.h", ""}, {"i2/q.h", ""}},
     {"-i", "i2", "-i", "i1", "src/main.c"},
     {"src\\main.obj: i2\\q.h \n", "", 0}},
    {"quoted_not_in_the_current_directory",
     {{"src/main.c", inc("q.h")}, {"q.h", ""}},
     {"src/main.c"},
     {"src\\main.obj: \n", "", 0}},
    {"angle_never_beside_the_source",
     {{"src/main.c", angle("a.h") + angle("b.h")}, {"src/a.h", ""}, {"src/b.h", ""}, {"i1/a.h", ""}},
     {"-i", "i1", "src/main.c"},
     {"src\\main.obj: i1\\a.h \n", "", 0}},
    {"angle_without_include_path",
     {{"main.c", angle("a.h")}, {"a.h", ""}},
     {"main.c"},
     {"main.obj: \n", "", 0}},
    {"quoted_in_an_include_directory_header_goes_beside_the_source",
     {{"src/main.c", angle("h.h")},
      {"i1/h.h", inc("n.h") + inc("m.h")},
      {"i1/n.h", ""},
      {"src/n.h", ""},
      {"i1/m.h", ""},
      {"m.h", ""}},
     {"-i", "i1", "src/main.c"},
     {"src\\main.obj: i1\\h.h src\\n.h i1\\m.h \n", "", 0}},
    // A name's directory part beside one source directory and not beside
    // another: each source directory is asked on its own, for the sources'
    // own lines and for a header's that both reach.
    {"name_directory_beside_the_later_source_only",
     {{"a/m.c", inc("sub/x.h")}, {"b/m.c", inc("sub/x.h")}, {"b/sub/x.h", ""}},
     {"a/m.c", "b/m.c"},
     {"a\\m.obj: \nb\\m.obj: b\\sub/x.h \n", "", 0}},
    {"name_directory_beside_one_source_through_a_header",
     {{"a/m.c", angle("h.h")}, {"b/m.c", angle("h.h")}, {"i/h.h", inc("sub/x.h")}, {"b/sub/x.h", ""}},
     {"-i", "i", "b/m.c", "a/m.c", "b/m.c"},
     {"b\\m.obj: i\\h.h b\\sub/x.h \na\\m.obj: i\\h.h \nb\\m.obj: i\\h.h b\\sub/x.h \n", "", 0}},
    {"never_beside_the_header",
     {{"main.c", inc("lib/list.h")}, {"lib/list.h", inc("node.h")}, {"lib/node.h", ""}},
     {"main.c"},
     {"main.obj: lib/list.h \n", "", 0}},
    {"sibling_through_the_include_path",
     {{"main.c", inc("lib/list.h")}, {"lib/list.h", inc("node.h")}, {"lib/node.h", ""}},
     {"-i", "lib", "main.c"},
     {"main.obj: lib/list.h lib\\node.h \n", "", 0}},

    // Which lines are directives.
    {"directive_forms",
     {{"s.c", " \t#  include\t \"a.h\"  /* the first */\n"
              "#INCLUDE \"b.h\"\n"
              "#include c.h\n"
              "#include <d.h\n"
              "#include \"e.h\n"
              "#include<f.h>\n"
              "#if 0\n" + inc("g.h") + "#endif\n"
              "/*\n" + inc("h.h") + "*/\n"
              "#define HDR \"i.h\"\n"
              "#include HDR\n"
              "x #include \"j.h\"\n"},
      {"inc/a.h", ""}, {"inc/b.h", ""}, {"inc/c.h", ""}, {"inc/d.h", ""}, {"inc/e.h", ""},
      {"inc/f.h", ""}, {"inc/g.h", ""}, {"inc/h.h", ""}, {"inc/i.h", ""}, {"inc/j.h", ""}},
     {"-i", "inc", "s.c"},
     {"s.obj: inc\\a.h inc\\f.h inc\\g.h inc\\h.h \n", "", 0}},
    {"long_lines_in_pieces",
     // 199 bytes, then a directive; 198 bytes and the directive cut; CRs
     // dropped before the line is cut.
     {{"s.c", x199 + inc("a.h") + x198 + inc("b.h") + std::string(100, 'x') + std::string(99, '\r') +
                  std::string(99, 'x') + inc("c.h")},
      {"a.h", ""}, {"b.h", ""}, {"c.h", ""}},
     {"s.c"},
     {"s.obj: a.h c.h \n", "", 0}},
    {"dos_text",
     {{"s.c", "#include \"a.h\"\r\n#include \"x.h\"\r\n#include \"b\r.h\"\r\n\x1a#include \"c.h\"\r\n"},
      {"x.h", "#include \"y.h\"\r\n\x1a\r\n#include \"z.h\"\r\n"},
      {"a.h", ""}, {"b.h", ""}, {"c.h", ""}, {"y.h", ""}, {"z.h", ""}},
     {"s.c"},
     {"s.obj: a.h x.h y.h b.h \n", "", 0}},

    // Names on the host.
    {"upper_case_files_through_lower_case_names",
     {{"Main.C", inc("inc\\defs.h")}, {"INC/DEFS.H", inc("Sub\\Io.H")}, {"INC/Sub/IO.h", ""}},
     {"-s", "-i", "INC", "main.c"},
     {"main.obj: main.c inc\\defs.h inc\\sub\\io.h \n", "", 0}},
    {"exact_name_first",
     {{"s.c", inc("A.H")}, {"a.h", inc("one.h")}, {"A.H", inc("two.h")}, {"one.h", ""}, {"two.h", ""}},
     {"s.c"},
     {"s.obj: a.h one.h \n", "", 0}},
    {"else_first_match_in_byte_order",
     {{"s.c", inc("a.h")}, {"a.H", inc("one.h")}, {"A.H", inc("two.h")}, {"one.h", ""}, {"two.h", ""}},
     {"s.c"},
     {"s.obj: a.h two.h \n", "", 0}},

    // -c and failures.
    {"complete_missing_quoted",
     {{"a.c", inc("x.h")}, {"x.h", ""}, {"b.c", inc("x.h") + inc("Inc\\Missing.H")}},
     {"-c", "a.c", "b.c"},
     {"a.obj: x.h \n", "No se encuentra Inc\\Missing.H\n", 1}},
    {"complete_missing_angle_without_include_path",
     {{"c.c", inc("x.h") + angle("stdio.h") + inc("gone.h")}, {"x.h", ""}},
     {"-c", "c.c"},
     {"", "No se encuentra stdio.h\n", 1}},
    {"complete_first_missing_depth_first",
     {{"d.c", inc("y.h") + inc("gone2.h")}, {"y.h", inc("gone1.h")}},
     {"-c", "d.c"},
     {"", "No se encuentra gone1.h\n", 1}},
    {"complete_everything_found",
     {{"d.c", inc("y.h") + angle("z.h")}, {"y.h", ""}, {"inc/z.h", ""}},
     {"-c", "-i", "inc", "d.c"},
     {"d.obj: y.h inc\\z.h \n", "", 0}},
    {"missing_passed_over_without_complete",
     {{"b.c", inc("x.h") + inc("Inc\\Missing.H") + angle("stdio.h")}, {"x.h", ""}},
     {"b.c"},
     {"b.obj: x.h \n", "", 0}},
    {"source_missing",
     {{"a.c", inc("x.h")}, {"x.h", ""}},
     {"a.c", "NoSuch.C", "a.c"},
     {"a.obj: x.h \n", "Imposible abrir \"NoSuch.C\"\n", 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(E2E, Scan, testing::ValuesIn(scancases),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory, a FIFO, an unreadable file and a dangling link where a file
// is expected: it exists for the lookup (or, the link, is the exact name
// that hides the other spelling) but cannot be opened.
TEST(Scan, NotARegularFile) {
  LINUXONLY("FIFOs and symbolic links (Wine lists a FIFO as a file)");
  tree t;
  t.mkdir("sys");
  t.mkdir("inc/sub");
  t.mkdir("dir.c");
  t.write("a.c", inc("sys"));
  t.write("b.c", angle("sub"));
  t.write("c.c", angle(""));
  t.write("d.c", inc("fifo.h"));
  ASSERT_EQ(mkfifo((t.real() + "/fifo.h").c_str(), 0644), 0);
  t.write("e.c", inc("d.h"));
  t.symlink("nowhere", "d.h");
  t.write("D.H", "");
  EXPECT_EQ(t.run({"a.c"}), (result{"", "Imposible abrir \"sys\"\n", 1}));
  EXPECT_EQ(t.run({"-i", "inc", "b.c"}), (result{"", "Imposible abrir \"inc\\sub\"\n", 1}));
  EXPECT_EQ(t.run({"-i", "inc", "c.c"}), (result{"", "Imposible abrir \"inc\\\"\n", 1}));
  EXPECT_EQ(t.run({"dir.c"}), (result{"", "Imposible abrir \"dir.c\"\n", 1}));
  EXPECT_EQ(t.run({"d.c"}), (result{"", "Imposible abrir \"fifo.h\"\n", 1}));
  EXPECT_EQ(t.run({"e.c"}), (result{"e.obj: \n", "", 0}));
  if (geteuid() != 0) {
    t.write("f.c", inc("locked.h"));
    t.write("locked.h", "");
    fs::permissions(t.real() + "/locked.h", fs::perms::none);
    EXPECT_EQ(t.run({"f.c"}), (result{"", "Imposible abrir \"locked.h\"\n", 1}));
  }
}

// A file that opens and then fails to read: /proc/self/mem fails with EIO
// at offset 0, which is never mapped.
TEST(Scan, ReadError) {
  tree t;
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  t.write("b.c", inc("mem.h"));
  t.symlink("/proc/self/mem", "mem.h");
  EXPECT_EQ(t.run({"a.c", "b.c"}), (result{"a.obj: x.h \n", "Imposible leer \"mem.h\"\n", 1}));
}

// A chain of 200 files (the source counts) is followed; the 201st ends the
// run, named as it was built.
TEST(Scan, NestingBound) {
  tree t;
  auto header = [](int i) { return "H" + std::to_string(i) + ".h"; };
  t.write("s.c", inc(header(1)));
  std::string deps;
  for (int i = 1; i < 199; i++) {
    t.write(header(i), inc(header(i + 1)));
    deps += "h" + std::to_string(i) + ".h ";
  }
  deps += "h199.h ";
  t.write(header(199), "");
  result r = t.run({"s.c"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string flat = r.out;
  for (size_t i; (i = flat.find("\\\n\t")) != std::string::npos;)
    flat.erase(i, 3);
  EXPECT_EQ(flat, "s.obj: " + deps + "\n");

  t.write(header(199), inc(header(200)));
  t.write(header(200), "");
  EXPECT_EQ(t.run({"s.c"}), (result{"", "Imposible abrir \"h200.h\"\n", 1}));
}

// A header reached through a ".." above the root has no absolute form, so
// it is never recognised as listed: a header that includes itself that way
// is listed again at every level until the nesting bound ends the run.
TEST(Scan, NoAbsoluteFormEndsAtTheBound) {
  LINUXONLY("a \"..\" above the root: Windows stays at the root, so the form exists");
  tree t;
  t.write("s.c", inc("x.h"));
  t.write("inc/x.h", inc("x.h"));
  std::string up;
  for (char c : t.real())
    if (c == '/')
      up += "../";
  std::string dir = up + "../" + t.real().substr(1) + "/inc";
  std::string lowered = dir;
  for (char& c : lowered)
    c = char(tolower(c));
  EXPECT_EQ(t.run({"-i", dir, "s.c"}), (result{"", "Imposible abrir \"" + lowered + "\\x.h\"\n", 1}));
}

// A directory c: is the root of the drive, and every drive is the host's
// one file system: a source c:s.c (in the current directory) looks quoted
// names up at c:\, and so does -i c:.
// lnk\..\x.h is real\x.h on the host, not x.h, though the two paths have
// one absolute form: both are listed. sub/../x.h is x.h and is listed once;
// real/deep/../x.h is real\x.h too, but its form is another.
TEST(Scan, ParentThroughALinkedDirectory) {
  LINUXONLY("symbolic links");
  tree t;
  t.mkdir("real/deep");
  t.symlink("real/deep", "lnk");
  t.write("x.h", "");
  t.write("real/x.h", inc("y.h"));
  t.write("y.h", "");
  t.write("a.c", inc("x.h") + inc("lnk\\..\\x.h") + inc("sub/../x.h") + inc("real/deep/../x.h"));
  t.mkdir("sub");
  EXPECT_EQ(t.run({"a.c"}), (result{"a.obj: x.h lnk\\..\\x.h y.h real/deep/../x.h \n", "", 0}));
  t.write("b.c", inc("lnk\\..\\x.h") + inc("x.h") + inc("real\\x.h"));
  EXPECT_EQ(t.run({"b.c"}), (result{"b.obj: lnk\\..\\x.h y.h x.h real\\x.h \n", "", 0}));
}

TEST(Scan, DriveRoot) {
  LINUXONLY(
      "every drive letter names the one Linux file system; on Windows c: is a real drive (e2e_windows.cc: "
      "Windows.RealDrive)");
  tree t;
  std::string top = t.real().substr(1);
  std::string lower = top;
  for (char& c : lower)
    c = char(tolower(c));
  t.write("s.c", inc(top + "/x.h") + inc("x.h"));
  t.write("a.c", angle(top + "\\x.h"));
  t.write("x.h", "");
  EXPECT_EQ(t.run({"c:s.c"}), (result{"c:s.obj: c:\\" + lower + "/x.h \n", "", 0}));
  EXPECT_EQ(t.run({"-i", "c:", "a.c"}), (result{"a.obj: c:\\" + lower + "\\x.h \n", "", 0}));
}

// The DOS example tree gives the rules its README shows.
TEST(Scan, DosExample) {
  fs::path example = fs::path(__FILE__).parent_path().parent_path() / "examples" / "dos";
  ASSERT_TRUE(fs::is_directory(example)) << example;
  tree t;
  fs::copy(example, t.real(), fs::copy_options::recursive);
  const std::string want =
      "main.obj: main.c inc\\defs.h util.h inc\\io.h \n"
      "util.obj: util.c util.h inc\\io.h inc\\defs.h \n";
  EXPECT_EQ(t.run({"-s", "-i", "INC", "*.c"}), (result{want, "", 0}));
  EXPECT_EQ(t.run({"-s", "-i", "inc", "*.c"}), (result{want, "", 0}));
  EXPECT_EQ(t.run({"-c", "-s", "-i", "INC", "*.c"}), (result{"", "No se encuentra stdio.h\n", 1}));
}

}  // namespace
