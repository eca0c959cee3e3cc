// The fault sweep over the zarn users get: faultlib, preloaded, makes call
// N of one C library function fail, for N = 1, 2, ... until a run no longer
// reaches call N, once and from N on. Every run must either give the normal
// result or end with status 1, the one message zarn gives for that failure
// and the rules written before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/tree.h"

namespace {

#ifdef FAULTLIB
const char* const faultlib = FAULTLIB;
#else
const char* const faultlib = nullptr;
#endif

// Headers beside the source, in the include path, reached through names
// whose case differs on disk (so lookups need the listings), one missing,
// DOS text, a file long enough for many short reads, and a response file.
void writetree(tree& t) {
  t.write("a.c", inc("defs.h") + angle("io.h") + inc("missing.h") + inc("lnk.h"));
  t.write("B.C", "#include \"LOC.H\"\r\n#include \"Inc\\Defs.H\"\r\n");
  t.write("m.c", angle("defs.h") + inc("Sub\\Loc.h"));
  t.write("loc.h", inc("inc/io.h"));
  t.write("INC/DEFS.H", angle("io.h") + repeat("/* filler */\n", 300));
  t.write("INC/io.h", "");
  t.write("sub/d.c", inc("loc.h") + angle("Defs.h"));
  t.write("sub/LOC.H", "");
  t.write("lista", "-s -a ALL -i inc\r\na.c b.c sub\\d.c\r\n");
  // Links are asked about with stat: one header, and one source of *.c.
  t.write("hdr/real.h", "");
  t.symlink("hdr/real.h", "lnk.h");
  t.symlink("sub/d.c", "e.c");
}

// Every path text a message of these runs may name, lower case with '\':
// the tree's files, the lookups of each include name beside a source and
// in the include path, and the wildcard patterns.
const std::set<std::string>& runpaths() {
  static const std::set<std::string> paths = [] {
    std::set<std::string> p{"a.c", "b.c", "m.c", "sub\\d.c", "lista", "*.c", "sub\\*.c", "e.c"};
    for (const char* name :
         {"defs.h", "io.h", "missing.h", "loc.h", "inc\\io.h", "inc\\defs.h", "sub\\loc.h", "lnk.h"})
      for (const char* dir : {"", "inc\\", "sub\\"})
        p.insert(std::string(dir) + name);
    return p;
  }();
  return paths;
}

std::string normalpath(std::string p) {
  for (char& c : p) {
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
    if (c == '/')
      c = '\\';
  }
  return p;
}

struct sweeprun {
  const char* name;
  std::vector<std::string> args;
};

const sweeprun runs[] = {
    {"tree", {"-a", "ALL", "-v", "OBJS", "-s", "-i", "inc", "a.c", "B.C", "sub\\d.c"}},
    {"response", {"@lista"}},
    {"wildcard", {"-i", "inc", "*.c", "sub\\*.C"}},
    {"case", {"-i", "inc", "m.c"}},
};

// What a failed call may lead to: a message of the allocators, or of a file
// that could not be opened or read; none for a failed close. A listing
// refused for permission is no failure (the names are used as written, and
// the output may rightly differ), so it has a test of its own below.
enum class expect { memory, nomemory, open, read, normal };

struct fault {
  const char* call;
  const char* err;  // errno name, or null for faultlib's default
  expect gives;
};

const fault faults[] = {
    {"malloc", nullptr, expect::memory},     {"calloc", nullptr, expect::memory},
    {"realloc", nullptr, expect::memory},    {"open", nullptr, expect::open},
    {"read", nullptr, expect::read},         {"fstat", nullptr, expect::read},
    {"opendir", "EMFILE", expect::read},     {"opendir", "EIO", expect::read},
    {"opendir", "ENOMEM", expect::nomemory}, {"readdir", nullptr, expect::read},
    {"close", nullptr, expect::normal},      {"stat", nullptr, expect::read},
};

// Reads that return less than asked, and never 0 before the end.
const fault shortreads{"read", nullptr, expect::normal};

struct sweepcase {
  const sweeprun* run;
  const fault* f;
  std::string mode;  // once, onward, or short (read only)
  int most = 0;      // for short: the largest read
};

std::string casename(const sweepcase& c) {
  std::string n = std::string(c.run->name) + "_" + c.f->call;
  if (c.f->err)
    n += std::string("_") + c.f->err;
  n += "_" + c.mode;
  if (c.most)
    n += std::to_string(c.most);
  return n;
}

void PrintTo(const sweepcase& c, std::ostream* os) {
  *os << casename(c);
}

std::vector<sweepcase> sweepcases() {
  std::vector<sweepcase> r;
  for (const sweeprun& run : runs) {
    for (const fault& f : faults)
      for (const char* mode : {"once", "onward"})
        r.push_back({&run, &f, mode});
    for (int most : {1, 7})
      r.push_back({&run, &shortreads, "short", most});
  }
  return r;
}

bool allowed(const std::string& err, expect gives) {
  auto quoted = [&](const std::string& prefix) {
    if (err.compare(0, prefix.size(), prefix) != 0 || err.size() < prefix.size() + 2 ||
        err.compare(err.size() - 2, 2, "\"\n") != 0)
      return false;
    std::string path = err.substr(prefix.size(), err.size() - prefix.size() - 2);
    return path.find_first_of("\"\n") == std::string::npos && runpaths().count(normalpath(path)) > 0;
  };
  switch (gives) {
  case expect::memory:
    return err == "domalloc: memoria insuficiente\n" || err == "docalloc: memoria insuficiente\n" ||
           err == "dodup: memoria insuficiente\n";
  case expect::nomemory:
    return err == "domalloc: memoria insuficiente\n";
  case expect::open:
    return err == "fileargs: imposible abrir lista\n" || quoted("Imposible abrir \"");
  case expect::read:
    return err == "fileargs: imposible leer lista\n" || quoted("Imposible leer \"");
  case expect::normal:
    break;
  }
  return false;
}

std::string oneline(const result& r) {
  std::string s = "status " + std::to_string(r.status) + ", out \"" + r.out + "\", err \"" + r.err + "\"";
  std::string e;
  for (char c : s)
    e += c == '\n' ? std::string("\\n") : std::string(1, c);
  return e;
}

// Why a run under a fault is wrong, or nothing when it is right.
std::string verdict(const result& r, const result& normal, expect gives) {
  if (r.status == 0)
    return r == normal ? "" : "status 0 with other output";
  if (r.status == 124)
    return "hung";
  if (r.status > 128)
    return "signal " + std::to_string(r.status - 128);
  if (r.status != 1)
    return "status " + std::to_string(r.status);
  if (!allowed(r.err, gives))
    return "wrong message";
  if (normal.out.compare(0, r.out.size(), r.out) != 0 || (!r.out.empty() && r.out.back() != '\n'))
    return "output not a prefix of the normal one";
  return "";
}

// The run under faultlib with a timeout, and the number of calls counted.
// wrap is a command line that runs the rest (unshare, a limit).
result faultrun(const tree& t, const std::vector<std::string>& args, const std::vector<std::string>& plan,
                long& calls, const std::vector<std::string>& wrap = {}) {
  const std::string report = t.real() + "/../faultlib.count";
  std::remove(report.c_str());
  std::vector<std::string> argv{"10"};
  argv.insert(argv.end(), wrap.begin(), wrap.end());
  argv.insert(argv.end(),
              {"/usr/bin/env", std::string("LD_PRELOAD=") + faultlib, "FAULTLIB_REPORT=" + report});
  argv.insert(argv.end(), plan.begin(), plan.end());
  argv.push_back(zarnbinary());
  argv.insert(argv.end(), args.begin(), args.end());
  result r = t.runprogram("/usr/bin/timeout", argv);
  std::ifstream f(report);
  calls = -1;
  f >> calls;
  return r;
}

// A skip in a fixture's SetUp keeps the test's body from running.
void needfaultlib() {
#ifdef ZARN_SANITIZED
  GTEST_SKIP() << "built with sanitizers: their run-time owns malloc";
#endif
  if (!faultlib)
    GTEST_SKIP() << "faultlib is not built";
}

class Sweep : public testing::TestWithParam<sweepcase> {
 protected:
  void SetUp() override { needfaultlib(); }
};

class Preload : public testing::Test {
 protected:
  void SetUp() override { needfaultlib(); }
};

TEST_P(Sweep, EveryFailureEndsCleanly) {
  const sweepcase& c = GetParam();
  tree t;
  writetree(t);
  const result normal = t.run(c.run->args);
  ASSERT_EQ(normal.status, 0) << normal;
  std::vector<std::string> base{std::string("FAULTLIB_CALL=") + c.f->call, "FAULTLIB_MODE=" + c.mode};
  if (c.f->err)
    base.push_back(std::string("FAULTLIB_ERRNO=") + c.f->err);

  long calls;
  if (c.mode == "short") {
    base.push_back("FAULTLIB_AT=" + std::to_string(c.most));
    result r = faultrun(t, c.run->args, base, calls);
    EXPECT_TRUE(r == normal) << calls << " reads of at most " << c.most << " bytes: " << oneline(r)
                             << "\n  normal: " << oneline(normal);
    RecordProperty("calls", int(calls));
    return;
  }
  ASSERT_EQ(faultrun(t, c.run->args, base, calls), normal);
  ASSERT_GE(calls, 0) << "faultlib wrote no count";
  RecordProperty("calls", int(calls));

  // Every N is tried, so that a failure shows how far a fault reaches.
  int failed = 0;
  struct wrongrun {
    long n;
    std::string why, run;
  };
  std::vector<wrongrun> wrong;
  long n = 1;
  for (;; n++) {
    // A run that crashed wrote no count; the normal run's bounds the sweep.
    if (n > calls + 1) {
      ADD_FAILURE() << "call " << n << " reached, the normal run makes " << calls;
      break;
    }
    std::vector<std::string> plan = base;
    plan.push_back("FAULTLIB_AT=" + std::to_string(n));
    long count;
    result r = faultrun(t, c.run->args, plan, count);
    std::string why = verdict(r, normal, c.f->gives);
    if (r.status != 0)
      failed++;
    if (!why.empty())
      wrong.push_back({n, why, oneline(r)});
    if ((count >= 0 && count < n) || why == "hung")
      break;
  }
  RecordProperty("failed_runs", failed);
  if (!wrong.empty()) {
    // The first few wrong runs, and the first of each other kind.
    std::string ns, shown;
    std::set<std::string> kinds;
    for (size_t i = 0; i < wrong.size(); i++) {
      const wrongrun& w = wrong[i];
      ns += (i ? " " : "") + std::to_string(w.n);
      if (kinds.insert(w.why).second || i < 3)
        shown += "\n  N=" + std::to_string(w.n) + ": " + w.why + ": " + w.run;
    }
    ADD_FAILURE() << wrong.size() << " of " << n << " runs wrong, N = " << ns << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Preload, Sweep, testing::ValuesIn(sweepcases()),
                         [](const auto& info) { return casename(info.param); });

// Permission to list a directory refused: each name is used as written,
// which finds no header whose case differs on disk, and a wildcard search
// there matches nothing, so the pattern is taken as a source name.
TEST_F(Preload, ListingRefused) {
  tree t;
  writetree(t);
  t.write("low/x.c", inc("y.h"));
  t.write("low/y.h", "");
  const std::pair<std::vector<std::string>, result> cases[] = {
      {{"-i", "inc", "m.c"}, {"m.obj: \n", "", 0}},
      {{"low\\x.c"}, {"low\\x.obj: low\\y.h \n", "", 0}},
      {{"*.c"}, {"", "Imposible abrir \"*.c\"\n", 1}},
  };
  for (const char* err : {"EACCES", "EPERM"})
    for (const auto& [args, want] : cases) {
      long calls;
      EXPECT_EQ(faultrun(t, args,
                         {"FAULTLIB_CALL=opendir", "FAULTLIB_MODE=onward", "FAULTLIB_AT=1",
                          std::string("FAULTLIB_ERRNO=") + err},
                         calls),
                want)
          << err << " " << testing::PrintToString(args);
    }
}

// How a swap at the open of x.h is made: the variables for faultlib, a
// command line to run the run in, a descriptor held until the run has
// ended, or why it cannot be made here.
struct swapping {
  std::vector<std::string> plan{"FAULTLIB_SWAP=x.h", "FAULTLIB_SWAPWITH=new.h"};
  std::vector<std::string> wrap;
  int hold = -1;
  std::string skip;
};

// A FIFO that holds a line and has no writer left: it reads like a file,
// the line and then the end. Its bytes last while a reader holds it open.
swapping fifowithdata(tree& t) {
  swapping s;
  const std::string fifo = t.real() + "/new.h";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  s.hold = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  const std::string line = inc("z.h");
  EXPECT_EQ(write(w, line.data(), line.size()), ssize_t(line.size()));
  close(w);
  return s;
}

// A character device that reads without end (/dev/zero's numbers): a node
// made with mknod where that is allowed and the file system lets it be
// opened, else /dev/zero bind-mounted over x.h at its open, in a mount
// namespace of the run's own (and a user namespace, for one who is not
// root). A link to /dev/zero would be a link, another case.
swapping chardevice(tree& t) {
  swapping s;
  const std::string node = t.real() + "/new.h";
  if (geteuid() == 0 && mknod(node.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0) {
    int fd = open(node.c_str(), O_RDONLY);
    char c;
    bool opens = fd >= 0 && read(fd, &c, 1) == 1;
    if (fd >= 0)
      close(fd);
    if (opens)
      return s;
    unlink(node.c_str());  // a file system mounted nodev
  }
  if (access("/usr/bin/unshare", X_OK) != 0) {
    s.skip = "no mknod (not root, or a nodev file system) and no /usr/bin/unshare for a bind mount";
    return s;
  }
  s.plan = {"FAULTLIB_SWAP=x.h", "FAULTLIB_SWAPWITH=/dev/zero", "FAULTLIB_SWAPMOUNT=1"};
  s.wrap = {"/usr/bin/unshare", "-m"};
  if (geteuid() != 0)
    s.wrap.insert(s.wrap.begin() + 1, "-r");
  return s;
}

// A header is listed as a regular file and opened later; whatever is put
// in its place meanwhile is read only if it is a regular file when it is
// opened, links followed as everywhere: the kind is asked of the file as
// opened, never taken from the listing. Anything else cannot be opened,
// and nothing of the rule is written: a FIFO's bytes must not pass for the
// header's, and a device must not be read until memory runs out (each run
// may have 1 GiB of address space, so that a build that reads one ends).
TEST_F(Preload, ListedFileReplaced) {
  struct swapcase {
    const char* what;
    std::function<swapping(tree&)> make;  // makes "new.h", or says how else
    result want;
  };
  auto file = [](const std::function<void(tree&)>& f) {
    return [f](tree& t) {
      f(t);
      return swapping{};
    };
  };
  const result refused{"", "Imposible abrir \"x.h\"\n", 1};
  const result followed{"a.obj: x.h z.h \n", "", 0};
  const swapcase cases[] = {
      {"a regular file", file([](tree& t) { t.write("new.h", inc("z.h")); }), followed},
      {"an empty regular file", file([](tree& t) { t.write("new.h", ""); }), {"a.obj: x.h \n", "", 0}},
      {"a link to a regular file", file([](tree& t) { t.symlink("real.h", "new.h"); }), followed},
      {"an empty FIFO", file([](tree& t) { EXPECT_EQ(mkfifo((t.real() + "/new.h").c_str(), 0644), 0); }),
       refused},
      {"a FIFO with a line whose writer has gone", fifowithdata, refused},
      {"a character device", chardevice, refused},
      {"a link to a character device", file([](tree& t) { t.symlink("/dev/zero", "new.h"); }), refused},
      {"a directory", file([](tree& t) { t.write("new.h/z", ""); }), refused},
  };
  const std::vector<std::string> limited{"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$@\"", "sh"};
  for (const swapcase& c : cases) {
    tree t;
    t.write("a.c", inc("x.h"));
    t.write("x.h", "");
    t.write("real.h", inc("z.h"));
    t.write("z.h", "");
    swapping s = c.make(t);
    if (!s.skip.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << s.skip << std::endl;
      RecordProperty(std::string("skipped: ") + c.what, s.skip);
      continue;
    }
    std::vector<std::string> wrap = s.wrap;
    wrap.insert(wrap.end(), limited.begin(), limited.end());
    long calls;
    result r = faultrun(t, {"a.c"}, s.plan, calls, wrap);
    if (s.hold >= 0)
      close(s.hold);
    if ((r.status == 125 && r.err.rfind("faultlib:", 0) == 0) || r.err.rfind("unshare:", 0) == 0) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << r.err << std::flush;
      RecordProperty(std::string("skipped: ") + c.what, r.err);
      continue;
    }
    EXPECT_EQ(r, c.want) << c.what;
  }
}

// The source's directory as typed and as the scanner builds it, lower case,
// are two spellings of one directory: it is listed once, as the current
// directory is.
TEST_F(Preload, OneListingForEverySpelling) {
  tree t;
  t.write("Sub/A.C", inc("x.h") + inc("SUB/y.h"));
  t.write("Sub/x.h", "");
  t.write("Sub/Sub/y.h", "");
  long calls;
  EXPECT_EQ(faultrun(t, {"-s", "Sub\\A.C"}, {"FAULTLIB_CALL=opendir"}, calls),
            (result{"sub\\a.obj: sub\\a.c sub\\x.h sub\\sub/y.h \n", "", 0}));
  EXPECT_EQ(calls, 3) << "the current directory, Sub and Sub/Sub, each once";
}

}  // namespace
