// Path helpers and the absolute form that decides whether two paths name
// one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "host/host.h"
#include "lib/path.h"
#include "tests/reference.h"
#include "tests/tree.h"

namespace {

using opt = std::optional<std::string>;

// The absolute form takes the current directory once per process, so every
// test runs in one directory of known, mixed-case name, four levels below
// the root of the tree's temporary directory.
std::string cwd;  // as getcwd gives it

class incwd : public testing::Environment {
 public:
  void SetUp() override {
    t_ = std::make_unique<tree>();
    t_->mkdir("Mixed/Case");
    ASSERT_EQ(chdir((t_->real() + "/Mixed/Case").c_str()), 0);
    char* p = getcwd(nullptr, 0);
    cwd = p;
    free(p);
  }
  void TearDown() override {
    // Leave the tree before it goes.
    EXPECT_EQ(chdir("/"), 0);
    t_.reset();
  }

 private:
  std::unique_ptr<tree> t_;
};

[[maybe_unused]] testing::Environment* const env = testing::AddGlobalTestEnvironment(new incwd);

std::string backslashes(std::string s) {
  for (char& c : s)
    if (c == '/')
      c = '\\';
  return s;
}

// The form, or none. zarn writes every separator of a form as '\': pathcmp
// counts '\' and '/' as one, and the scanner keys its files by the form,
// which one spelling lets it do.
opt form(std::string_view path) {
  std::string out;
  if (!hostabs(path, out))
    return std::nullopt;
  return backslashes(out);
}

TEST(DirPart, Table) {
  const std::pair<const char*, opt> cases[] = {
      {"dir\\a.c", "dir"}, {"a/b/c.c", "a/b"},        {".\\a.c", "."},     {"\\a.c", "\\"}, {"c:a.c", "c:"},
      {"c:\\a.c", "c:\\"}, {"a.c", std::nullopt},     {"", std::nullopt},  {"/a.c", "/"},   {"c:/a.c", "c:/"},
      {"x/y\\z", "x/y"},   {"dir\\sub/", "dir\\sub"}, {"DIR\\A.C", "DIR"}, {"c:", "c:"},    {"a:b\\c", "a:b"},
      {"\\", "\\"},        {"..\\x.h", ".."},         {"a\\\\b", "a\\"},
  };
  for (const auto& [path, want] : cases)
    EXPECT_EQ(dirpart(path), want) << path;
}

// makepath, and the wildcard search's join under a pattern's directory,
// checked against the plain rule.
TEST(MakePath, Table) {
  struct makecase {
    opt prefix, dir;
    const char* name;
    const char* want;
  };
  const makecase cases[] = {
      {{}, {}, "Stdio.H", "stdio.h"},
      {{}, "inc", "Stdio.H", "inc\\stdio.h"},
      {{}, "inc/", "Stdio.H", "inc/stdio.h"},
      {{}, "inc\\", "x.h", "inc\\x.h"},
      {{}, "\\", "Stdio.H", "\\stdio.h"},
      {{}, "c:", "x.h", "c:\\x.h"},  // a directory c: is the root of c:
      {{}, "", "x.h", "\\x.h"},
      {{}, "INC", "", "inc\\"},
      {{}, "Sub\\Inc", "Io.H", "sub\\inc\\io.h"},
      {"src", {}, "A.C", "src\\a.c"},
      {"c:", {}, "A.C", "c:a.c"},  // a pattern's c: stays drive-relative
      {"src\\", {}, "a.c", "src\\a.c"},
      {"src/", {}, "a.c", "src/a.c"},
      {"", {}, "a.c", "\\a.c"},
      {"Src\\C:", {}, "a.c", "src\\c:a.c"},
      // Only 'A' to 'Z' change: '@' and '[' border them, bytes of 128 and
      // more stay.
      {{}, {}, "@[AZ]`{.H", "@[az]`{.h"},
      {{}, {}, "\xC4X\xE9.H", "\xC4x\xE9.h"},
  };
  std::string out;
  for (const makecase& c : cases) {
    std::string got =
        c.prefix ? std::string(joinlower(out, pathbase(*c.prefix, true), c.name)) : makepath(c.dir, c.name);
    EXPECT_EQ(got, c.want) << "prefix " << c.prefix.value_or("(none)") << " dir " << c.dir.value_or("(none)")
                           << " name " << c.name;
    EXPECT_EQ(got, prefixedpath(c.prefix, c.dir, c.name)) << c.name;
  }
}

TEST(PathCmp, Table) {
  struct cmpcase {
    const char* a;
    const char* b;
    int want;
  };
  // clang-format off
  const cmpcase cases[] = {
      {"ab", "ab", 0},
      {"a\\b", "a/b", 0},
      {"/", "\\", 0},
      {"a", "b", -1},
      {"c", "a", 2},
      {"a", "ab", -'b'},
      {"a\\", "a", '\\'},
      {"A", "a", 'A' - 'a'},  // letter case counts
      {"\\x", "/y", -1},
      {"a/", "a\\b", -'b'},
      {"\x80", "\x01", -129},  // signed bytes
      {"\xff", "a", -1 - 'a'},
  };
  // clang-format on
  for (const cmpcase& c : cases)
    EXPECT_EQ(pathcmp(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(HostAbs, Forms) {
  std::string here = "C:" + backslashes(cwd);
  std::string parent = here.substr(0, here.rfind('\\'));
  const std::pair<std::string, opt> cases[] = {
      {"\\inc\\x.h", "C:\\inc\\x.h"},
      {"c:\\inc\\x.h", "c:\\inc\\x.h"},  // the drive letter as written
      {"D:/a/b", "D:\\a\\b"},
      {"x.h", here + "\\x.h"},
      {"c:x.h", here + "\\x.h"},
      {"d:x.h", here + "\\x.h"},  // every drive has the host's directory
      {"", here},
      {".", here},
      {"..", parent},
      {"..\\Case\\.\\x.h", here + "\\x.h"},
      {"a\\.\\b\\..\\c\\", here + "\\a\\c"},
      {"\\", "C:\\"},
      {"c:\\", "c:\\"},
      {"\\a\\", "C:\\a"},
      {"\\a\\..", "C:\\"},
      {"\\a\\..\\..", std::nullopt},
      {"c:\\..\\x.h", std::nullopt},
  };
  for (const auto& [path, want] : cases)
    EXPECT_EQ(form(path), want) << path;
}

TEST(HostAbs, DotDotUpToTheRootAndAbove) {
  // cwd is /tmp/.../real/Mixed/Case or deeper: one ".." per component
  // reaches the root, one more fails.
  size_t depth = 0;
  for (char c : cwd)
    depth += c == '/';
  std::string up;
  for (size_t i = 0; i < depth; i++)
    up += "..\\";
  EXPECT_EQ(form(up + "x.h"), "C:\\x.h");
  EXPECT_EQ(form(up), "C:\\");
  EXPECT_EQ(form(up + "..\\x.h"), std::nullopt);
}

TEST(HostAbs, NoLengthLimit) {
  std::string longname(300, 'n');
  EXPECT_EQ(form("\\" + longname + "\\x.h"), "C:\\" + longname + "\\x.h");
  EXPECT_EQ(form(longname), "C:" + backslashes(cwd) + "\\" + longname);
}

TEST(SameFile, Table) {
  std::string deep = std::string(200, 'd') + "\\" + std::string(100, 'e');
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"inc\\x.h", "inc/x.h", true},
      {"inc\\x.h", "inc\\x.h", true},
      {"c:\\inc\\x.h", "\\inc\\x.h", false},  // c: as written, C from the host
      {"C:\\inc\\x.h", "\\inc\\x.h", true},
      {"c:\\inc\\x.h", "d:\\inc\\x.h", false},
      {"sub\\..\\x.h", "x.h", false},  // with "..", only host files that are one
      {".\\x.h", "x.h", true},
      {"c:x.h", "x.h", true},
      {"x.h", "X.H", false},
      {"inc\\", "inc", true},
      {"\\", "c:\\", false},
      {"x.h", cwd + "/x.h", true},
      {"..\\Case\\x.h", "x.h", false},
      {"..\\case\\x.h", "x.h", false},
      {"\\a\\..\\..\\x.h", "\\a\\..\\..\\x.h", false},  // no form, not even for itself
      {deep + "\\x.h", deep + "/sub/x.h", false},       // far past 80 characters
  };
  for (const auto& [a, b, want] : cases) {
    EXPECT_EQ(samefile(a, b), want) << a << " vs " << b;
    EXPECT_EQ(samefile(b, a), want) << b << " vs " << a;
  }
}

// The host resolves ".." from where a linked directory points: lnk\..\x.h
// is real\x.h, another file than x.h though the forms are equal.
TEST(SameFile, ParentComparesTheHostFiles) {
  namespace fs = std::filesystem;
  std::string deep = std::string(200, 'd') + "\\" + std::string(100, 'e');
  for (const char* d : {"real/deep", "sub", "Sub2"})
    fs::create_directories(d);
  fs::create_directories(std::string(200, 'd') + "/" + std::string(100, 'e') + "/sub");
  fs::create_directory_symlink("real/deep", "lnk");
  for (const std::string& f : {std::string("x.h"), std::string("real/x.h"),
                               std::string(200, 'd') + "/" + std::string(100, 'e') + "/x.h"})
    std::ofstream(f).put('\n');
  hostreset();
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"lnk\\..\\x.h", "x.h", false},
      {"lnk\\..\\x.h", "real\\x.h", false},  // the forms differ
      {"lnk\\..\\..\\x.h", "x.h", false},    // one file, but the forms differ
      {"sub\\..\\x.h", "x.h", true},
      {"sub2\\..\\x.h", "x.h", true},  // mapped without regard to case
      {"sub\\..\\x.h", "sub\\..\\x.h", true},
      {"gone\\..\\x.h", "x.h", false},
      {"..\\Case\\x.h", "x.h", true},
      {deep + "\\x.h", deep + "/sub/../x.h", true},
  };
  for (const auto& [a, b, want] : cases) {
    EXPECT_EQ(samefile(a, b), want) << a << " vs " << b;
    EXPECT_EQ(samefile(b, a), want) << b << " vs " << a;
  }
  for (const char* f : {"x.h", "real", "sub", "Sub2", "lnk"})
    fs::remove_all(f);
  fs::remove_all(std::string(200, 'd'));
  hostreset();
}

}  // namespace
