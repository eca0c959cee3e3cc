/*
 * Builds a scratch directory for a test and runs programs in it as child processes. The
 * constructor makes a real directory and a link to it; files are written and read through the real
 * one, while runs start through the link. runprogram forks, connects the child's streams, collects
 * them with drain and then waits for the exit status. With ZARN_RUNNER defined, runs of the tested
 * binary go through that loader and their line ends are converted afterwards.
 */
#include "tests/tree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& os, const result& r) {
  return os << "{status " << r.status << ", out \"" << r.out << "\", err \"" << r.err << "\"}";
}

void PrintTo(const runcase& c, std::ostream* os) {
  *os << c.name;
}

const char* winerunner() {
#ifdef ZARN_RUNNER
  return ZARN_RUNNER;
#else
  return "wine";
#endif
}

bool windowshost() {
#ifdef ZARN_RUNNER
  return true;
#else
  return false;
#endif
}

#ifdef ZARN_RUNNER
namespace {

// On the Windows host both standard streams are text streams: each '\n'
// reaches the file as CR LF. The expectations are the Linux build's, so
// every CR LF is turned back into '\n' here; an LF that came without its CR
// is marked, so that it matches no expectation.
std::string fromcrlf(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  // "a\r\nb\n" becomes "a\nb<LF without CR>\n"; a CR with no LF after it is kept.
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
      continue;
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
      r += "<LF without CR>";
    r += s[i];
  }
  return r;
}

}  // namespace
#endif

const char* zarnbinary() {
#ifdef ZARN_BIN
  return ZARN_BIN;
#else
  const char* p = getenv("ZARN_BIN");
  return p ? p : "zarn";
#endif
}

tree::tree() {
  const char* tmp = getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zarn-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer with its own terminating
  // zero.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))
    throw std::runtime_error("mkdtemp failed");
  base_ = buf.data();
  real_ = base_ + "/real";
  link_ = base_ + "/work";
  fs::create_directory(real_);
  // The target is relative, so it resolves beside the link, inside base_.
  fs::create_directory_symlink("real", link_);
}

tree::~tree() {
  // Errors go into ec because a destructor must not throw; cleanup is best effort.
  std::error_code ec;
  // Undo permission changes a test made so that everything can go.
  for (auto it = fs::recursive_directory_iterator(base_, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Links are left out because changing permissions follows them, possibly to something outside
    // the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(base_, ec);
}

void tree::write(const std::string& path, const std::string& content) {
  // Joining with an absolute path discards real_, so callers must pass relative ones.
  fs::path p = fs::path(real_) / path;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << content;
  if (!f)
    throw std::runtime_error("cannot write " + p.string());
}

void tree::mkdir(const std::string& path) {
  fs::create_directories(fs::path(real_) / path);
}

void tree::symlink(const std::string& target, const std::string& path) {
  fs::path p = fs::path(real_) / path;
  fs::create_directories(p.parent_path());
  fs::create_symlink(target, p);
}

// A file that cannot be opened reads as an empty string, with no error.
std::string tree::read(const std::string& path) const {
  std::ifstream f(fs::path(real_) / path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

result tree::run(const std::vector<std::string>& args, const std::string& cwd, const stdoutmode& out) const {
  return runprogram(zarnbinary(), args, cwd, out);
}

namespace {

// Reads both pipes together until each ends. Reading one to its end first could deadlock, with the
// child blocked on the other once that pipe is full. Closes the descriptors it is given.
void drain(int fds[2], std::string* dest[2]) {
  struct pollfd p[2];
  int open = 0;
  for (int i = 0; i < 2; i++) {
    // poll ignores negative descriptors, so a stream that is not captured, or has already ended,
    // can stay in the array.
    p[i].fd = fds[i];
    p[i].events = POLLIN;
    if (fds[i] >= 0)
      open++;
  }
  char buf[65536];
  while (open > 0) {
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int i = 0; i < 2; i++) {
      // A hangup must be read too: it can arrive without POLLIN, and the read of 0 bytes is what
      // ends the stream.
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      ssize_t n = ::read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        dest[i]->append(buf, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(p[i].fd);
        p[i].fd = -1;
        open--;
      }
    }
  }
}

}  // namespace

result tree::runprogram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd, const stdoutmode& out) const {
  // outp stays at -1 unless output is captured; the close below and drain both rely on that.
  int outp[2] = {-1, -1}, errp[2];
  if (out.kind == stdoutmode::capture && pipe(outp) != 0)
    throw std::runtime_error("pipe failed");
  if (pipe(errp) != 0)
    throw std::runtime_error("pipe failed");
  std::string dir = cwd.empty() ? link_ : link_ + "/" + cwd;
  std::vector<std::string> argv0{program};
  argv0.insert(argv0.end(), args.begin(), args.end());
#ifdef ZARN_RUNNER
  // zarn.exe runs through Wine, in the prefix the tests' fixture made:
  // run itself, or named as the program of a command such as timeout or
  // env.
  bool viawine = program == zarnbinary();
  if (viawine) {
    argv0.insert(argv0.begin(), ZARN_RUNNER);
  } else {
    // Only the first argument equal to the binary gets the loader put before it, so "timeout 5
    // zarn" runs as "timeout 5 loader zarn".
    for (size_t i = 1; i < argv0.size(); i++)
      if (argv0[i] == zarnbinary()) {
        argv0.insert(argv0.begin() + long(i), ZARN_RUNNER);
        viawine = true;
        break;
      }
  }
  const std::string& exe = argv0[0];
#else
  const std::string& exe = program;
#endif
  // These pointers lead into argv0's strings, so argv0 must not change from here until the exec.
  std::vector<char*> argv;
  for (std::string& a : argv0)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // An ignored signal stays ignored across exec, so the default is restored in case the test
    // process ignores SIGPIPE.
    signal(SIGPIPE, SIG_DFL);
    if (out.kind == stdoutmode::capture) {
      dup2(outp[1], 1);
      close(outp[0]);
      close(outp[1]);
    } else if (out.kind == stdoutmode::file) {
      int fd = open(out.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Setup failures in the child leave with 127, as a failed exec does, and use _exit so that
      // the parent's copied stdio buffers are not flushed twice.
      if (fd < 0)
        _exit(127);
      dup2(fd, 1);
      close(fd);
    } else {
      close(1);
    }
    dup2(errp[1], 2);
    close(errp[0]);
    close(errp[1]);
    // The logical path, so that the run's current directory is reached
    // through the link.
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    // chdir does not update PWD, and getcwd would give the real directory, so the link's path is
    // passed on here.
    setenv("PWD", dir.c_str(), 1);
#ifdef ZARN_RUNNER
    setenv("WINEPREFIX", ZARN_WINEPREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
#endif
    // execv does not search PATH and returns only on failure.
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  result r;
  // The parent has to drop its write ends, or drain would never see the end of the output.
  if (outp[1] >= 0)
    close(outp[1]);
  close(errp[1]);
  int fds[2] = {outp[0], errp[0]};
  std::string* dest[2] = {&r.out, &r.err};
  // Draining comes before waiting, since a child blocked on a full pipe would never exit.
  drain(fds, dest);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // A run ended by signal 11 gives 128 + 11 = 139.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
#ifdef ZARN_RUNNER
  // Other programs' output is left as it came, since their plain '\n' would be marked as an error.
  if (viawine) {
    r.out = fromcrlf(r.out);
    r.err = fromcrlf(r.err);
  }
#endif
  return r;
}
