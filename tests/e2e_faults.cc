// Faults around a run: output that cannot be written, memory that runs
// out, opens and reads that fail (for real and injected one by one through
// zarn_faulty), and the resources a run holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/tree.h"

namespace {

namespace fs = std::filesystem;

const std::string nowrite = "Imposible escribir la salida\n";

std::string readfd(int fd) {
  std::string s;
  char buf[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    s.append(buf, size_t(n));
  return s;
}

// The arguments as execv takes them, ending in a null.
std::vector<char*> cargs(std::vector<std::string>& argv) {
  std::vector<char*> av;
  for (std::string& a : argv)
    av.push_back(a.data());
  av.push_back(nullptr);
  return av;
}

// Runs a program from the tree's directory with its output and errors in
// temporary files, after setup has run in the child (limits, signals,
// descriptors). ru receives the child's resource use.
result spawn(const tree& t, std::vector<std::string> argv, const std::function<void()>& setup = {},
             struct rusage* ru = nullptr) {
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  std::vector<char*> av = cargs(argv);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    signal(SIGPIPE, SIG_DFL);
    if (setup)
      setup();
    if (chdir(t.dir().c_str()) != 0)
      _exit(127);
    setenv("PWD", t.dir().c_str(), 1);
    execvp(av[0], av.data());
    _exit(127);
  }
  int st = 0;
  struct rusage use;
  while (wait4(pid, &st, 0, &use) < 0 && errno == EINTR) {
  }
  if (ru)
    *ru = use;
  result r{readfd(fileno(out)), readfd(fileno(err)), WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)};
  fclose(out);
  fclose(err);
  return r;
}

std::vector<std::string> zarn(std::vector<std::string> args) {
  args.insert(args.begin(), zarnbinary());
  return args;
}

void limit(int resource, rlim_t n) {
  rlimit rl{n, n};
  setrlimit(resource, &rl);
}

const char* faultybinary() {
#ifdef ZARN_FAULTY_BIN
  return ZARN_FAULTY_BIN;
#else
  return "zarn_faulty";
#endif
}

// A run that touches every part: a response file, a wildcard, sources in
// two directories, DOS text, headers found beside the source, in the
// include path and through two spellings, a missing one, summary lines.
void writerun(tree& t) {
  t.write("lista", "-s -a ALL -v OBJS -i inc\r\n*.c sub\\d.c\r\n");
  t.write("a.c", inc("defs.h") + "#include <io.h>\n" + inc("missing.h"));
  t.write("B.C", "#include \"INC\\Defs.h\"\r\n#include \"loc.h\"\r\n\x1a#include \"gone.h\"\n");
  t.write("loc.h", inc("inc/io.h"));
  t.write("inc/DEFS.H", "#include <io.h>\n" + repeat("/* filler */\n", 1000));
  t.write("inc/io.h", "");
  t.write("sub/d.c", inc("loc.h") + "#include <defs.h>\n");
  t.write("sub/loc.h", "");
}

struct faultcase {
  std::string kind;
  bool onward;
  std::string name;
  std::vector<std::string> args;
};

void PrintTo(const faultcase& c, std::ostream* os) {
  *os << c.name << "_" << c.kind << (c.onward ? "_onward" : "_once");
}

// Every kind of fault, once and onward, in a run that succeeds, one that
// fails for its own reason (a header missing under -c) and the help.
std::vector<faultcase> faultcases() {
  std::vector<faultcase> r;
  for (const char* kind : {"alloc", "open", "read", "opendir", "readdir"})
    for (bool onward : {false, true}) {
      r.push_back({kind, onward, "rules", {"@lista"}});
      r.push_back({kind, onward, "missing", {"-c", "@lista"}});
      r.push_back({kind, onward, "help", {"-h"}});
    }
  return r;
}

class Injected : public testing::TestWithParam<faultcase> {};

// Allocation (or open, or read) number N fails, for N = 1, 2, ... until a
// run goes as it goes without faults: every run before ends with status 1,
// the one message of the helper concerned and the rules written so far.
TEST_P(Injected, EveryFailureEndsTheRunCleanly) {
  LINUXONLY("the faulty build (tests/faulty) is a Linux build of zarn");
  const faultcase& c = GetParam();
  tree t;
  writerun(t);
  result normal = t.run(c.args);
  ASSERT_EQ(t.runprogram(faultybinary(), c.args), normal);

  std::set<std::string> messages;
  if (c.kind == "alloc") {
    for (const char* helper : {"domalloc", "docalloc", "dodup"})
      messages.insert(std::string(helper) + ": memoria insuficiente\n");
  } else {
    // A listing is needed by the path whose lookup or search makes it.
    const bool listing = c.kind == "opendir" || c.kind == "readdir";
    const std::string verb = c.kind == "open" ? "abrir" : "leer";
    if (!listing)
      messages.insert("fileargs: imposible " + verb + " lista\n");
    for (const char* file : {"a.c", "b.c", "sub\\d.c", "inc\\defs.h", "inc\\io.h", "loc.h", "inc/io.h",
                             "INC\\Defs.h", "sub\\loc.h", "lista", "*.c", "missing.h", "sub\\missing.h",
                             "inc\\missing.h", "gone.h", "sub\\defs.h", "defs.h", "sub\\inc/io.h"})
      messages.insert("Imposible " + verb + " \"" + file + "\"\n");
  }
  int failed = 0;
  for (int n = 1;; n++) {
    ASSERT_LT(n, 100000) << "no run completed";
    std::string plan = "ZARN_FAULT=" + c.kind + "=" + std::to_string(n) + (c.onward ? "+" : "");
    std::vector<std::string> argv{plan, faultybinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    result r = t.runprogram("/usr/bin/env", argv);
    if (r == normal)
      break;
    failed++;
    EXPECT_EQ(r.status, 1) << plan << " " << r;
    EXPECT_TRUE(messages.count(r.err)) << plan << " " << r;
    EXPECT_EQ(r.out, normal.out.substr(0, r.out.size())) << plan;
    if (testing::Test::HasFailure())
      break;
  }
  if (c.name != "help" || c.kind == "alloc") {
    EXPECT_GT(failed, 0);
  }
  RecordProperty("failures_injected", failed);
}

INSTANTIATE_TEST_SUITE_P(E2E, Injected, testing::ValuesIn(faultcases()), [](const auto& info) {
  return info.param.name + "_" + info.param.kind + (info.param.onward ? "_onward" : "_once");
});

// Reads that give fewer bytes than asked, of every size from one byte to
// more than the largest file: the rules are those of whole reads.
TEST(Injected, ShortReadsOfEverySize) {
  LINUXONLY("the faulty build (tests/faulty) is a Linux build of zarn");
  tree t;
  t.write("lista", "-s -a ALL -i inc\r\n*.c\r\n");
  t.write("a.c", inc("defs.h") + "/* " + repeat("x", 40) + " */\n" + inc("io.h"));
  t.write("B.C", "#include \"INC\\Defs.h\"\r\n\x1a#include \"gone.h\"\n");
  t.write("inc/DEFS.H", "#include <io.h>\n");
  t.write("inc/io.h", "");
  result normal = t.run({"@lista"});
  ASSERT_EQ(
      normal,
      (result{"a.obj: a.c inc\\defs.h inc\\io.h \nb.obj: b.c inc\\defs.h inc\\io.h \nALL: a.obj b.obj \n", "",
              0}));
  for (int k = 1; k <= 80; k++) {
    std::string plan = "ZARN_FAULT=short=" + std::to_string(k);
    EXPECT_EQ(t.runprogram("/usr/bin/env", {plan, faultybinary(), "@lista"}), normal) << plan;
  }
}

// A directory that cannot be listed: denied permission leaves the name as
// written, absence means not found, and anything else ends the run naming
// the path that needed the listing, never passing for a missing header.
TEST(Injected, ListingFailures) {
  LINUXONLY("the faulty build (tests/faulty) is a Linux build of zarn");
  tree t;
  t.write("m.c", "#include <defs.h>\n");
  t.write("INC/DEFS.H", "");
  t.write("w/A.C", "");
  t.write("w/b.c", "");
  const std::vector<std::string> header{"-i", "inc", "m.c"}, wild{"w/*.c"};
  ASSERT_EQ(t.run(header), (result{"m.obj: inc\\defs.h \n", "", 0}));
  ASSERT_EQ(t.run(wild), (result{"w\\a.obj: \nw\\b.obj: \n", "", 0}));
  const std::string eacces = std::to_string(EACCES), enoent = std::to_string(ENOENT),
                    enomem = std::to_string(ENOMEM), eio = std::to_string(EIO),
                    emfile = std::to_string(EMFILE), enfile = std::to_string(ENFILE);
  const std::string nomem = "domalloc: memoria insuficiente\n";
  const std::tuple<std::string, std::vector<std::string>, result> cases[] = {
      // The first listing is of the current directory, for m.c itself.
      {"opendir=1", header, {"", "Imposible leer \"m.c\"\n", 1}},
      {"opendir=2", header, {"", "Imposible leer \"inc\\defs.h\"\n", 1}},
      {"opendir=2," + enfile, header, {"", "Imposible leer \"inc\\defs.h\"\n", 1}},
      {"opendir=2," + eio, header, {"", "Imposible leer \"inc\\defs.h\"\n", 1}},
      {"opendir=2," + enomem, header, {"", nomem, 1}},
      {"opendir=2," + eacces, header, {"m.obj: \n", "", 0}},
      {"opendir=1," + eacces, header, {"m.obj: \n", "", 0}},
      {"opendir=2," + enoent, header, {"m.obj: \n", "", 0}},
      {"readdir=1", header, {"", "Imposible leer \"m.c\"\n", 1}},
      {"readdir=3", header, {"", "Imposible leer \"m.c\"\n", 1}},
      {"readdir=3," + enomem, header, {"", nomem, 1}},
      {"opendir=1," + emfile, wild, {"", "Imposible leer \"w/*.c\"\n", 1}},
      {"opendir=1," + eacces, wild, {"w\\a.obj: \nw\\b.obj: \n", "", 0}},
      {"opendir=2," + eacces, wild, {"", "Imposible abrir \"w/*.c\"\n", 1}},
      {"readdir=2", wild, {"", "Imposible leer \"w/*.c\"\n", 1}},
  };
  for (const auto& [plan, args, want] : cases) {
    std::vector<std::string> argv{"ZARN_FAULT=" + plan, faultybinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(t.runprogram("/usr/bin/env", argv), want) << plan;
  }
}

// A header that is there when it is looked up and gone when it is opened
// (the second open of the run fails as if it had been removed).
TEST(Injected, HeaderGoneBeforeItsOpen) {
  LINUXONLY("the faulty build (tests/faulty) is a Linux build of zarn");
  tree t;
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  EXPECT_EQ(t.runprogram("/usr/bin/env", {"ZARN_FAULT=open=2", faultybinary(), "-s", "a.c"}),
            (result{"", "Imposible abrir \"x.h\"\n", 1}));
}

// memcheck finds nothing wrong in a few runs through every part, failing
// ones included, and they give what they give without it.
TEST(Valgrind, MemcheckClean) {
  LINUXONLY("valgrind runs Linux programs");
#ifdef ZARN_SANITIZED
  GTEST_SKIP() << "built with sanitizers";
#endif
  if (system("valgrind --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "valgrind is not installed";
  tree t;
  writerun(t);
  t.write("many", repeat("a.c\n", 100000));
  const stdoutmode full{stdoutmode::file, "/dev/full"};
  // clang-format off
  const std::pair<std::vector<std::string>, stdoutmode> runs[] = {
      {{"@lista"}, {}},          {{"-c", "@lista"}, {}},  {{"-h"}, {}},
      {{"-x"}, {}},              {{"a.c", "nosuch.c"}, {}}, {{"@lista"}, full},
      {{"-t", "%d", "a.c"}, {}}, {{"@many"}, full},
  };
  // clang-format on
  for (const auto& [args, out] : runs) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::vector<std::string> argv{"valgrind", "-q", "--error-exitcode=99", "--leak-check=no", zarnbinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(t.runprogram("/usr/bin/env", argv, "", out), t.run(args, "", out));
  }
}

// The output fails at the final flush when it is small, and in the middle
// of the run when it outgrows the buffer: the missing source at the end of
// the long run is never reached. A run that fails for its own reason says
// only that.
TEST(Output, CannotBeWritten) {
  tree t;
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  t.write("many", repeat("a.c\n", 100000) + "missing.c\n");
  const stdoutmode full{stdoutmode::file, "/dev/full"};
  const stdoutmode closed{stdoutmode::closed, ""};
  const result failed{"", nowrite, 1};
  const result missing{"", "Imposible abrir \"missing.c\"\n", 1};
  for (const stdoutmode& m : {full, closed}) {
    SCOPED_TRACE(m.kind);
    EXPECT_EQ(t.run({"a.c"}, "", m), failed);
    EXPECT_EQ(t.run({"-a", "ALL", "@many"}, "", m), failed);
    EXPECT_EQ(t.run({"-h"}, "", m), failed);
    EXPECT_EQ(t.run({"a.c", "missing.c"}, "", m), missing);
  }
  // The same runs with the output going somewhere succeed as far as they go.
  result r = t.run({"-a", "ALL", "@many"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, missing.err);
  EXPECT_EQ(r.out, repeat("a.obj: x.h \n", 100000));
}

// A pipe whose reader has gone: SIGPIPE ends the run, and where it is
// ignored the write error does. Never status 0.
TEST(Output, ReaderGone) {
  LINUXONLY(
      "SIGPIPE ends a Unix filter whose reader has gone; Windows has none (e2e_windows.cc: "
      "Windows.ReaderGone)");
  tree t;
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  t.write("many", repeat("a.c\n", 100000));
  for (bool ignored : {false, true}) {
    for (const char* arg : {"a.c", "@many"}) {
      SCOPED_TRACE(std::string(arg) + (ignored ? " SIGPIPE ignored" : ""));
      int p[2];
      ASSERT_EQ(pipe(p), 0);
      close(p[0]);
      result r = spawn(t, zarn({arg}), [&] {
        dup2(p[1], 1);
        if (ignored)
          signal(SIGPIPE, SIG_IGN);
      });
      close(p[1]);
      const result want = ignored ? result{"", nowrite, 1} : result{"", "", 128 + SIGPIPE};
      EXPECT_EQ(r, want);
    }
  }
}

// Runs zarn with its standard output on a pipe left non-blocking, its
// errors on the same pipe when shared (2>&1) and else in a file, and reads
// the pipe only after 0.3 s, so that it fills long before the run ends.
result latereader(const tree& t, std::vector<std::string> argv, bool shared) {
  int p[2];
  if (pipe(p) != 0)
    return {"", "pipe failed", -1};
  FILE* err = tmpfile();
  std::vector<char*> av = cargs(argv);
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    dup2(p[1], 1);
    dup2(shared ? p[1] : fileno(err), 2);
    close(p[1]);
    fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    signal(SIGPIPE, SIG_DFL);
    if (chdir(t.dir().c_str()) != 0)
      _exit(127);
    setenv("PWD", t.dir().c_str(), 1);
    execv(av[0], av.data());
    _exit(127);
  }
  close(p[1]);
  usleep(300000);
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) != 0;) {
    if (n > 0)
      out.append(buf, size_t(n));
    else if (errno != EINTR)
      break;
  }
  close(p[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  result r{out, readfd(fileno(err)), WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)};
  fclose(err);
  return r;
}

// A standard output that the caller left non-blocking and whose reader is
// slow is waited on, not a write error: all of 1.2 MB arrives, well past
// the pipe's 64 KiB. With the errors on the same pipe, a message of more
// than the pipe holds, written after 120 KB of rules, arrives whole too.
TEST(Output, NonBlockingAndSlowlyRead) {
  LINUXONLY(
      "a standard output left non-blocking (O_NONBLOCK) by the caller; under Wine a Windows program sees no "
      "such pipe");
  tree t;
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  t.write("b.c", angle("y.h"));
  t.write("many", repeat("a.c\n", 100000));
  EXPECT_EQ(latereader(t, zarn({"@many"}), false), (result{repeat("a.obj: x.h \n", 100000), "", 0}));
  // The include directory is too long for the host: the header's open
  // fails, naming a path of 100 KB.
  const std::string deep = repeat("./", 50000);
  t.write("fails", "-i " + deep + " " + repeat("a.c\n", 10000) + "b.c\n");
  EXPECT_EQ(latereader(t, zarn({"@fails"}), true),
            (result{repeat("a.obj: x.h \n", 10000) + "Imposible abrir \"" + deep + "y.h\"\n", "", 1}));
}

// Memory that really runs out: a response file or a source larger than the
// address space the run may have. Sanitizer builds cannot start under such
// a limit.
TEST(Memory, RunsOut) {
  LINUXONLY("address-space and descriptor limits (setrlimit) and /proc reach no Windows process under Wine");
#ifdef ZARN_SANITIZED
  GTEST_SKIP() << "built with sanitizers";
#endif
  tree t;
  t.write("big", "");
  fs::resize_file(t.real() + "/big", rlim_t(1) << 30);  // sparse
  for (const char* arg : {"@big", "big"}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(spawn(t, zarn({arg}), [] { limit(RLIMIT_AS, rlim_t(256) << 20); }),
              (result{"", "domalloc: memoria insuficiente\n", 1}));
  }
}

// A response file that opens and then fails to read: /proc/self/mem fails
// with EIO at offset 0, which is never mapped.
TEST(Read, ResponseFileFails) {
  tree t;
  t.symlink("/proc/self/mem", "mem");
  EXPECT_EQ(t.run({"-s", "@mem"}), (result{"", "fileargs: imposible leer mem\n", 1}));
}

// An include chain of 200 files needs no more descriptors than a few: each
// file is closed before its includes are followed.
TEST(Descriptors, DeepChainUnderASmallLimit) {
  LINUXONLY("address-space and descriptor limits (setrlimit) and /proc reach no Windows process under Wine");
  tree t;
  t.write("s.c", inc("h1.h"));
  for (int i = 1; i < 200; i++)
    t.write("h" + std::to_string(i) + ".h", i < 199 ? inc("h" + std::to_string(i + 1) + ".h") : "");
  result plain = t.run({"-s", "s.c"});
  ASSERT_EQ(plain.status, 0) << plain;
  EXPECT_EQ(spawn(t, zarn({"-s", "s.c"}), [] { limit(RLIMIT_NOFILE, 16); }), plain);
}

// Memory grows with the files and not with sources times headers: four
// times the sources, each listing the same 400 headers, add far less than
// the extra 1.2 million (source, header) pairs would take at even a few
// bytes each.
TEST(Memory, LinearInTheFiles) {
  LINUXONLY("address-space and descriptor limits (setrlimit) and /proc reach no Windows process under Wine");
#ifdef ZARN_SANITIZED
  GTEST_SKIP() << "sanitizer builds hold freed memory back";
#endif
  auto peak = [](int sources) {
    tree t;
    std::string all;
    for (int i = 0; i < 400; i++) {
      std::string h = "h" + std::to_string(i) + ".h";
      all += "#include <" + h + ">\n";
      t.write("inc/" + h, "");
    }
    t.write("inc/all.h", all);
    for (int i = 0; i < sources; i++)
      t.write("src/s" + std::to_string(i) + ".c", "#include <all.h>\n");
    struct rusage ru;
    result r = spawn(
        t, zarn({"-i", "inc", "src/*.c"}),
        [] {
          int fd = open("/dev/null", O_WRONLY);
          dup2(fd, 1);
        },
        &ru);
    EXPECT_EQ(r.status, 0) << r.err;
    return long(ru.ru_maxrss);  // KiB
  };
  long small = peak(1000), large = peak(4000);
  RecordProperty("maxrss_1000", int(small));
  RecordProperty("maxrss_4000", int(large));
  EXPECT_LT(large - small, 6 * 1024) << small << " KiB for 1000 sources, " << large << " KiB for 4000";
}

// A path of many components, 50 sources of 2,000 "./" each (200 KB of
// response file), must cost memory in its length, not in its square.
TEST(Memory, LinearInThePathLength) {
  LINUXONLY("address-space and descriptor limits (setrlimit) and /proc reach no Windows process under Wine");
#ifdef ZARN_SANITIZED
  GTEST_SKIP() << "sanitizer builds hold freed memory back";
#endif
  tree t;
  std::string lista;
  for (int i = 0; i < 50; i++) {
    std::string dir = "x" + std::to_string(i);
    t.write(dir + "/a.c", "");
    lista += dir + "/" + repeat("./", 2000) + "a.c\n";
  }
  t.write("lista", lista);
  struct rusage ru;
  result r = spawn(
      t, zarn({"@lista"}),
      [] {
        int fd = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
      },
      &ru);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(ru.ru_maxrss, 32 * 1024) << "KiB";
}

}  // namespace
