// Whole runs on a small tree whose files and command line come from the
// input: the parts between bytes 1 are the command line (one word a line),
// then the contents of the files below in order; a file without a part is
// absent. Each run is a forked child, since a run ends by exiting and
// leaves its caches behind; the child hands its coverage back through
// shared memory before it exits. The tree also holds a directory, a FIFO,
// a dangling link and a link loop where headers may be looked for. Some
// files have names that make would misread: zarn must double their '$' or
// refuse them.
//
// Every run must end with status 0 and nothing on standard error, or with
// status 1 and one message line (a control byte in a text it shows is
// written as '?'); never by a signal, never in more than a few seconds;
// and its output must be whole lines. Unless the command line may hold make text of its
// own (-t, -a, -v, -h or a response file), the rules written hold nothing
// make would misread, those before a failure included.
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fuzz/entry.h"
#include "gen/driver.h"
#include "host/fault.h"

namespace {

// clang-format off
const char* const files[] = {"a.c", "B.C", "src/c.c", "inc/x.h", "inc/Y.H", "Inc/Sub/z.h", "lista", "w.h",
                             "inc/d$.h", "src/P%.c", "inc/$(shell touch PWNED).h", "src/all:\n\t@touch PWNED\nz.c",
                             "a#b;c.h", "Inc/e=f|g.h", "src/q:r.c", "src/$$x$.c", "k\x7f\x1b.h"};
// clang-format on

std::string base;
uint8_t* counters;
size_t ncounters;
uint8_t* shared;  // the child's counters, copied as it exits

void makedirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/')
      mkdir(path.substr(0, i).c_str(), 0755);
}

void write(const std::string& path, std::string_view content) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    abort();
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

// The first max bytes of a file.
std::string head(FILE* f, size_t max) {
  std::string s(max, '\0');
  ssize_t n = pread(fileno(f), s.data(), max, 0);
  s.resize(n > 0 ? size_t(n) : 0);
  return s;
}

void handback(int) {
  if (shared)
    memcpy(shared, counters, ncounters);
}

// Yes when a rule line, without its breaks, holds only words make reads
// as written: no control byte, no '#', ';', '=' or '|', no wildcard or
// parenthesis, '$' only doubled, ':' only after a leading drive letter or
// ending the target, no '%' in the target, no word that begins with '~' or
// "-l" or is one of make's own, and no target that ends in '&' or '\\'.
bool plainrule(std::string_view line) {
  bool target = true;
  while (!line.empty()) {
    size_t sp = std::min(line.find(' '), line.size());
    std::string_view w = line.substr(0, sp);
    line.remove_prefix(std::min(sp + 1, line.size()));
    if (target) {
      if (w.empty() || w.back() != ':')
        return false;
      w.remove_suffix(1);
      if (w.find('%') != std::string_view::npos || (!w.empty() && (w.back() == '&' || w.back() == '\\')))
        return false;
      target = false;
    }
    if (w.substr(0, 1) == "~" || w.substr(0, 2) == "-l" || w == "define" || w == "undefine" || w == ".WAIT")
      return false;
    size_t dollars = 0;
    for (size_t i = 0; i < w.size(); i++) {
      unsigned char c = static_cast<unsigned char>(w[i]);
      if (c < 32 || c == 127 || strchr("#;=|*?[()", c))
        return false;
      if (c == ':' && (i != 1 || !isalpha(static_cast<unsigned char>(w[0]))))
        return false;
      dollars = c == '$' ? dollars + 1 : 0;
      if (dollars % 2 && (i + 1 == w.size() || w[i + 1] != '$'))
        return false;
    }
  }
  return true;
}

// Yes when the command line may give make text of its own to the output.
bool maketext(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); i++) {
    const std::string& a = args[i];
    if (a[0] == '@' || (a[0] == '-' && a.find_first_of("tavhTAVH") != std::string::npos))
      return true;
  }
  return false;
}

[[noreturn]] void fail(const char* what, FILE* out, const std::string& err) {
  fprintf(stderr, "whole run: %s\n--- stdout\n%s\n--- stderr\n%s\n", what, head(out, 2000).c_str(),
          err.c_str());
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/zarn-fuzz-XXXXXX";
  if (!mkdtemp(templ))
    abort();
  base = templ;
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  });
  makedirs(base + "/src");
  makedirs(base + "/inc/dir.h");
  makedirs(base + "/Inc/Sub");
  mkfifo((base + "/inc/fifo.h").c_str(), 0644);
  symlink("nowhere.h", (base + "/dangling.h").c_str());
  symlink("loop.h", (base + "/loop.h").c_str());
  counters = coverage(ncounters);
  if (ncounters) {
    void* p = mmap(nullptr, ncounters, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED)
      shared = static_cast<uint8_t*>(p);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  for (;;) {
    size_t cut = in.find('\x01');
    parts.push_back(in.substr(0, cut));
    if (cut == std::string_view::npos)
      break;
    in.remove_prefix(cut + 1);
  }
  std::vector<std::string> args{"zarn"};
  for (std::string_view w = parts[0]; !w.empty();) {
    size_t lf = std::min(w.find('\n'), w.size());
    args.emplace_back(w.substr(0, lf));
    w.remove_prefix(std::min(lf + 1, w.size()));
    if (args.size() > 64)
      break;
  }
  for (size_t i = 0; i < std::size(files); i++) {
    std::string path = base + "/" + files[i];
    if (i + 1 < parts.size())
      write(path, parts[i + 1]);
    else
      unlink(path.c_str());
  }

  FILE* out = tmpfile();
  FILE* err = tmpfile();
  if (!out || !err)
    abort();
  if (shared)
    memset(shared, 0, ncounters);
  pid_t pid = fork();
  if (pid < 0)
    abort();
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    if (chdir(base.c_str()) != 0)
      _exit(127);
    signal(SIGALRM, SIG_DFL);
    alarm(5);
    exithook = handback;
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    run(int(args.size()), argv.data());
    _exit(125);  // run never returns
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
  }
  if (shared)
    for (size_t i = 0; i < ncounters; i++)
      if (shared[i] > counters[i])
        counters[i] = shared[i];
  // The output is read no further than its last byte: the parent keeps
  // little memory, which keeps each fork cheap.
  struct stat so;
  char last = '\n';
  if (fstat(fileno(out), &so) != 0 || (so.st_size > 0 && pread(fileno(out), &last, 1, so.st_size - 1) != 1))
    abort();
  std::string e = head(err, 4096);

  if (WIFSIGNALED(st))
    fail(WTERMSIG(st) == SIGALRM ? "hung" : "killed by a signal", out, e);
  int status = WEXITSTATUS(st);
  if (status == 0 && !e.empty())
    fail("status 0 with a message", out, e);
  if (status == 1 && (e.empty() || e.find('\n') != e.size() - 1))
    fail("status 1 without exactly one message line", out, e);
  if (status != 0 && status != 1)
    fail("status neither 0 nor 1", out, e);
  if (last != '\n')
    fail("output ends inside a line", out, e);
  if (!maketext(args) && so.st_size <= 65536) {
    std::string rules = head(out, size_t(so.st_size));
    for (size_t i; (i = rules.find("\\\n\t")) != std::string::npos;)
      rules.erase(i, 3);
    for (std::string_view r = rules; !r.empty();) {
      size_t lf = r.find('\n');
      if (!plainrule(r.substr(0, lf)))
        fail("a rule that make would misread", out, e);
      r.remove_prefix(lf + 1);
    }
  }
  fclose(out);
  fclose(err);
  return 0;
}
