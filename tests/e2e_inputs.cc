// Bad and unusual input: files that are not regular files, binary and huge
// files, paths the host refuses, a vanished current directory, a million
// words, every prefix of a source; and output that does not depend on the
// order a tree was made in or on the path to the current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/tree.h"

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(tolower(c)); });
  return s;
}

// The rules of a run, continuations joined, as the list of words of each.
std::vector<std::vector<std::string>> rules(std::string out) {
  for (size_t i; (i = out.find("\\\n\t")) != std::string::npos;)
    out.erase(i, 3);
  std::vector<std::vector<std::string>> r;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    r.emplace_back();
    for (std::string w; words >> w;)
      r.back().push_back(w);
  }
  return r;
}

// A source that is no regular file, or whose path the host refuses, cannot
// be opened; the rules before it stay written. Nothing blocks on a FIFO.
TEST(Inputs, SourceCannotBeOpened) {
  tree t;
  t.write("ok.c", "");
  t.mkdir("dir.c");
  ASSERT_EQ(mkfifo((t.real() + "/fifo.c").c_str(), 0644), 0);
  t.symlink("nowhere.c", "dangling.c");
  t.symlink("loop2.c", "loop1.c");
  t.symlink("loop1.c", "loop2.c");
  t.symlink("self.c", "self.c");
  const std::string longname = std::string(300, 'n') + ".c";
  for (const std::string& source : {std::string("dir.c"), std::string("fifo.c"), std::string("dangling.c"),
                                    std::string("loop1.c"), std::string("self.c"), longname}) {
    SCOPED_TRACE(source.substr(0, 20));
    EXPECT_EQ(t.run({"ok.c", source}), (result{"ok.obj: \n", "Imposible abrir \"" + source + "\"\n", 1}));
  }
  // A directory too long for the host cannot be listed: the search for the
  // source ends the run before any rule, as a listing refused does.
  const std::string longpath = repeat("./", 2100) + "ok.c";
  EXPECT_EQ(t.run({"ok.c", longpath}), (result{"", "Imposible leer \"" + longpath + "\"\n", 1}));
}

// A header that is a dangling link or a link loop, or whose name is longer
// than any entry the directory's listing holds (through an include
// directory: an include line cannot hold so long a name), does not exist:
// it is passed over, and under -c it is missing. A path too long for the
// host is another matter (HeaderThroughAPathTooLongForTheHost).
TEST(Inputs, HeaderThatDoesNotExist) {
  LINUXONLY(
      "a link loop, and the Linux host's limits on the length of a path and of a name (PATH_MAX, NAME_MAX); "
      "Windows's are others");
  tree t;
  t.write("x.h", "");
  t.symlink("nowhere.h", "dangling.h");
  t.symlink("loop2.h", "loop1.h");
  t.symlink("loop1.h", "loop2.h");
  t.symlink("x.h", "good.h");
  t.mkdir(std::string(250, 'd'));
  const struct {
    std::string dir, line, name;
  } cases[] = {
      {"", inc("dangling.h"), "dangling.h"},
      {"", inc("loop1.h"), "loop1.h"},
      {std::string(250, 'd') + "/" + std::string(300, 'n'), angle("x.h"), "x.h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + c.dir.substr(0, 20));
    t.write("s.c", inc("good.h") + c.line + inc("x.h"));
    std::vector<std::string> args{"s.c"};
    if (!c.dir.empty())
      args = {"-i", c.dir, "s.c"};
    EXPECT_EQ(t.run(args), (result{"s.obj: good.h x.h \n", "", 0}));
    args.insert(args.begin(), "-c");
    EXPECT_EQ(t.run(args), (result{"", "No se encuentra " + c.name + "\n", 1}));
  }
}

// A path of a great many components is longer than the host accepts: it
// is refused at once, not mapped one directory after another. A header
// there exists as far as zarn can know, and cannot be opened; a source
// there cannot be searched for.
TEST(Inputs, PathOfManyComponents) {
  tree t;
  t.write("s.c", angle("x.h"));
  t.write("x.h", "");
  const std::string deep = repeat("./", 200000);
  t.write("lista", "-i " + deep + " s.c");
  t.write("complete", "-c -i " + deep + " s.c");
  t.write("sources", "s.c " + deep + "s.c");
  const result header{"", "Imposible abrir \"" + deep + "x.h\"\n", 1};
  EXPECT_EQ(t.run({"@lista"}), header);
  EXPECT_EQ(t.run({"@complete"}), header);
  EXPECT_EQ(t.run({"@sources"}), (result{"", "Imposible leer \"" + deep + "s.c\"\n", 1}));
}

// A chain of directories in a tree, made and removed one level at a time
// (mkdirat, openat, unlinkat), so that its path may be longer than the
// host takes: the tree's own helpers, which give whole paths, cannot make
// or remove it. Destroy it before its tree.
class deepchain {
 public:
  deepchain(const tree& t, std::vector<std::string> comps) : comps_(std::move(comps)) {
    fds_.push_back(open(t.real().c_str(), O_RDONLY | O_DIRECTORY));
    for (const std::string& c : comps_) {
      EXPECT_EQ(mkdirat(fds_.back(), c.c_str(), 0755), 0) << strerror(errno);
      fds_.push_back(openat(fds_.back(), c.c_str(), O_RDONLY | O_DIRECTORY));
      EXPECT_GE(fds_.back(), 0) << strerror(errno);
      path_ += (path_.empty() ? "" : "/") + c;
    }
  }
  ~deepchain() {
    for (const std::string& f : files_)
      unlinkat(fds_.back(), f.c_str(), 0);
    for (size_t i = comps_.size(); i > 0; i--) {
      close(fds_[i]);
      unlinkat(fds_[i - 1], comps_[i - 1].c_str(), AT_REMOVEDIR);
    }
    close(fds_[0]);
  }
  deepchain(const deepchain&) = delete;
  deepchain& operator=(const deepchain&) = delete;

  // A file in the last directory.
  void write(const std::string& name, const std::string& content) {
    int fd = openat(fds_.back(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << strerror(errno);
    EXPECT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    close(fd);
    files_.push_back(name);
  }
  // The chain's path from the tree, its components joined with '/'.
  const std::string& path() const { return path_; }

 private:
  std::vector<std::string> comps_;
  std::vector<int> fds_;
  std::vector<std::string> files_;
  std::string path_;
};

// A header whose path is longer than the host takes (ENAMETOOLONG, more
// than 4,096 bytes), through an include directory or beside a source whose
// own path the host still takes, or a link the host refuses to follow for
// a name too long: whether it exists cannot be known, so it counts as
// existing and its open fails, -c or not. Never a rule without it and
// status 0. The path shown is zarn's, as built.
TEST(Inputs, HeaderThroughAPathTooLongForTheHost) {
  LINUXONLY(
      "the Linux host's limits on the length of a path and of a name (PATH_MAX, NAME_MAX); Windows's are "
      "others");
  tree t;
  t.write("s.c", angle("x.h"));
  {
    deepchain deep(t, std::vector<std::string>(21, std::string(200, 'd')));
    deep.write("x.h", "");
    ASSERT_GT(deep.path().size(), size_t(4096));
    const result refused{"", "Imposible abrir \"" + deep.path() + "\\x.h\"\n", 1};
    EXPECT_EQ(t.run({"-i", deep.path(), "s.c"}), refused);
    EXPECT_EQ(t.run({"-c", "-i", deep.path(), "s.c"}), refused);
  }
  {
    // The source's path is 4,093 bytes, its header's beside it 4,100.
    std::vector<std::string> comps(20, std::string(200, 'e'));
    comps.push_back(std::string(69, 'e'));
    deepchain deep(t, comps);
    deep.write("s.c", inc("xxxxxxxx.h"));
    deep.write("xxxxxxxx.h", "");
    const std::string source = deep.path() + "/s.c";
    ASSERT_EQ(source.size(), size_t(4093));
    const result refused{"", "Imposible abrir \"" + deep.path() + "\\xxxxxxxx.h\"\n", 1};
    EXPECT_EQ(t.run({source}), refused);
    EXPECT_EQ(t.run({"-c", source}), refused);
  }
  // A link that the host cannot follow for a name longer than it takes, as
  // a header and as a source that a wildcard finds.
  t.symlink(std::string(300, 'n') + "/x.h", "l.h");
  t.write("t.c", inc("l.h"));
  const result header{"", "Imposible abrir \"l.h\"\n", 1};
  EXPECT_EQ(t.run({"t.c"}), header);
  EXPECT_EQ(t.run({"-c", "t.c"}), header);
  t.write("w/a.c", "");
  t.symlink(std::string(300, 'n') + "/x.c", "w/l.c");
  EXPECT_EQ(t.run({"w/*.c"}), (result{"w\\a.obj: \n", "Imposible abrir \"w\\l.c\"\n", 1}));
}

// Binary bytes are text like any other: NULs end a piece's C string, a CR
// goes, the first Ctrl-Z ends the file. The executable itself scans too.
TEST(Inputs, BinarySource) {
  tree t;
  for (const char* h : {"a.h", "b.h", "c.h", "d.h", "e.h"})
    t.write(h, "");
  std::string bytes;
  for (int i = 255; i >= 0; i--)
    bytes.push_back(char(i));  // the Ctrl-Z comes near the end
  // clang-format off
  std::string bin = std::string("\x7f" "ELF\x02\x01\x00\xff\xfe\n", 10) + inc("a.h") +
                    std::string("\0", 1) + inc("b.h") + "#include \"c" + std::string("\0", 1) + ".h\"\n" +
                    "#include \"d\r.h\"\n" + bytes + inc("e.h");
  // clang-format on
  t.write("bin.c", bin);
  EXPECT_EQ(t.run({"bin.c"}), (result{"bin.obj: a.h d.h \n", "", 0}));
  result self = t.run({zarnbinary()});
  EXPECT_EQ(self.status, 0) << self.err;
  EXPECT_EQ(self.err, "");
}

// Lines of many megabytes are read in pieces like any other: an include
// that starts a piece at 199 times 50,000 bytes counts, one a byte later
// does not.
TEST(Inputs, LineOfManyMegabytes) {
  tree t;
  for (const char* h : {"a.h", "b.h", "c.h"})
    t.write(h, "");
  const size_t n = size_t(199) * 50000;
  t.write("long.c", std::string(n, 'x') + inc("b.h") + std::string(n + 1, 'x') + inc("c.h") + inc("a.h"));
  EXPECT_EQ(t.run({"long.c"}), (result{"long.obj: b.h a.h \n", "", 0}));
}

// Started in a directory that has since been removed: relative paths have
// no absolute form and cannot be opened, rooted ones work as before
// (including telling that a header includes itself).
TEST(Inputs, CurrentDirectoryRemoved) {
  LINUXONLY(
      "Wine cannot start a program in a current directory that has been removed, and Windows cannot remove "
      "one in use");
  tree t;
  t.write("a.c", inc("x.h") + angle("h.h") + inc("h.h"));
  t.write("x.h", "");
  t.write("inc/h.h", angle("h.h") + inc("x.h") + angle("y.h"));
  t.write("inc/y.h", angle("h.h"));
  const std::string root = t.real();
  const std::string in = lower(root);
  const std::vector<std::string> rooted{"-s", "-i", root + "/inc", "-i", "inc", root + "/a.c"};
  const result want{in + "\\a.obj: " + in + "\\a.c \\\n\t" + in + "\\x.h " + in + "/inc\\h.h \\\n\t" + in +
                        "/inc\\y.h \n",
                    "", 0};
  auto gone = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv{"-c", "mkdir gone && cd gone && rmdir ../gone && exec \"$@\"", "sh",
                                  zarnbinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return t.runprogram("/bin/sh", argv);
  };
  result r = t.run(rooted);
  EXPECT_EQ(r, want);
  EXPECT_EQ(gone(rooted), want);
  EXPECT_EQ(gone({"a.c"}), (result{"", "Imposible abrir \"a.c\"\n", 1}));
  EXPECT_EQ(gone({"-c", "-i", ".", root + "/a.c"}), (result{"", "No se encuentra h.h\n", 1}));
}

// A response file of a million words.
TEST(Inputs, MillionWords) {
  tree t;
  t.write("a.c", "");
  t.write("lista", "-s\n" + repeat("a.c ", 999999));
  result r = t.run({"@lista"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == repeat("a.obj: a.c \n", 999999)) << r.out.size() << " bytes";
}

// Every prefix of a source, scanned as a source of its own: the run
// succeeds and each longer prefix lists at least what the shorter did.
TEST(Inputs, EveryPrefix) {
  const struct {
    std::string text;
    std::vector<std::string> whole;  // what the whole text lists
  } fixtures[] = {
      // CR LF lines, a CR inside a name, a line whose second piece starts
      // at byte 199 with an include and one where it starts a byte later,
      // and a last line without LF.
      {"#include \"a.h\"\r\n  #  include <b.h>\r\n#include \"c\r.h\"\r\n" + std::string(199, 'x') +
           inc("d.h") + std::string(198, 'y') + inc("e.h") + "#include \"f.h\" and more\n#include <g.h>",
       {"inc\\a.h", "inc\\b.h", "inc\\c.h", "inc\\d.h", "inc\\f.h", "inc\\g.h"}},
      // A Ctrl-Z ends the text; what follows is never read.
      {inc("a.h") + "#include \"h.h\"\r\n\x1a" + inc("b.h") + "\r\n#include \"c.h\"",
       {"inc\\a.h", "inc\\h.h"}},
  };
  for (const auto& [text, whole] : fixtures) {
    tree t;
    for (const char* h : {"a.h", "b.h", "c.h", "d.h", "e.h", "f.h", "g.h", "h.h"})
      t.write("inc/" + std::string(h), "");
    std::string lista = "-i inc\n";
    for (size_t n = 0; n <= text.size(); n++) {
      std::string name = "p" + std::to_string(n) + ".c";
      t.write(name, text.substr(0, n));
      lista += name + "\n";
    }
    t.write("lista", lista);
    result r = t.run({"@lista"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    auto found = rules(r.out);
    ASSERT_EQ(found.size(), text.size() + 1);
    std::set<std::string> before;
    for (size_t n = 0; n < found.size(); n++) {
      ASSERT_EQ(found[n].at(0), "p" + std::to_string(n) + ".obj:");
      std::set<std::string> now(found[n].begin() + 1, found[n].end());
      EXPECT_TRUE(std::includes(now.begin(), now.end(), before.begin(), before.end())) << "prefix " << n;
      before = now;
    }
    EXPECT_EQ(std::vector<std::string>(found.back().begin() + 1, found.back().end()), whole);
  }
}

// The same tree made in two orders gives the same output: directory order
// decides neither the wildcard matches nor which of two spellings a name
// finds.
TEST(Inputs, CreationOrderDoesNotMatter) {
  const std::vector<std::pair<std::string, std::string>> files{
      {"Zeta.c", inc("defs.h") + angle("Io.h")},
      {"alpha.C", inc("inc\\defs.h")},
      {"Beta.c", angle("IO.H") + inc("sub/Deep.h")},
      {"beta.c", ""},
      {"inc/defs.h", "one"},
      {"inc/DEFS.H", angle("io.h")},
      {"inc/Defs.h", "three"},
      {"INC/io.h", ""},
      {"Inc/IO.h", ""},
      {"inc/io.H", ""},
      {"sub/deep.h", ""},
      {"SUB/DEEP.H", angle("defs.h")},
      {"gamma.c", inc("Inc/DeFs.H")},
  };
  const std::vector<std::string> args{"-s", "-a", "ALL", "-i", "INC", "-i", "inc", "*.c"};
  tree forward, backward;
  for (const auto& [path, content] : files)
    forward.write(path, content);
  for (auto it = files.rbegin(); it != files.rend(); ++it)
    backward.write(it->first, it->second);
  result a = forward.run(args);
  EXPECT_EQ(a.status, 0) << a;
  EXPECT_EQ(backward.run(args), a);
}

// Started from the real path of the directory rather than through the
// link, a run writes the same rules.
TEST(Inputs, LinkedCurrentDirectory) {
  LINUXONLY("symbolic links");
  tree t;
  t.write("a.c", inc("x.h") + inc("inc/x.h") + inc(t.real() + "/inc/x.h") + inc(t.dir() + "/inc/x.h") +
                     inc("../real/inc/y.h") + inc("../work/inc/y.h"));
  t.write("sub/b.c", inc("../inc/x.h") + angle("x.h") + inc("..\\a.c"));
  t.write("inc/x.h", angle("y.h"));
  t.write("inc/y.h", angle("x.h"));
  const std::vector<std::string> args{"-s", "-i", "inc", "-i", t.dir() + "/inc", "a.c", "sub\\b.c"};
  result linked = t.run(args);
  EXPECT_EQ(linked.status, 0) << linked;
  std::vector<std::string> argv{"-c", "cd \"$0\" && exec \"$@\"", t.real(), zarnbinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  EXPECT_EQ(t.runprogram("/bin/sh", argv), linked);
}

}  // namespace
