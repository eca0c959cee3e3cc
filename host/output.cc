// Buffered standard output, messages and process exit.
#include "host/fault.h"
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

char* outnext;
char* outend;

namespace {

constexpr size_t outcap = size_t(1) << 20;
std::vector<char> outbuf;
bool outbroken;

size_t outlen() {
  return outbuf.empty() ? 0 : size_t(outnext - outbuf.data());
}

void outreset() {
  outnext = outbuf.data();
  outend = outnext + outbuf.size();
}

bool writeall(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

[[noreturn]] void writefailed() {
  outbroken = true;
  outreset();
  static const char msg[] = "Imposible escribir la salida\n";
  writeall(2, msg, sizeof msg - 1);
  hostexit(1);
}

}  // namespace

// A closed standard stream would otherwise be handed to the first file
// opened, and output meant for it would land there. Holding it read-only on
// /dev/null keeps the descriptor taken and makes every write to it fail.
void hostinit() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int nfd = open("/dev/null", O_RDONLY);
      if (nfd >= 0 && nfd != fd) {
        dup2(nfd, fd);
        close(nfd);
      }
    }
  }
}

bool outflush() {
  size_t n = outlen();
  outreset();
  if (outbroken)
    return false;
  if (n > 0 && !writeall(1, outbuf.data(), n)) {
    outbroken = true;
    return false;
  }
  return true;
}

char* outgrow(size_t n) {
  if (!outflush())
    writefailed();
  if (outbuf.size() < std::max(n, outcap)) {
    outbuf.resize(std::max(n, outcap));
    outreset();
  }
  char* p = outnext;
  outnext += n;
  return p;
}

void outwrite(std::string_view s) {
  if (!s.empty())
    memcpy(outspace(s.size()), s.data(), s.size());
}

std::string_view outpending() {
  return std::string_view(outbuf.data(), outlen());
}

void outdiscard() {
  outreset();
}

void outfinish() {
  if (!outflush())
    writefailed();
}

void hostfail(const char* fmt, va_list ap) {
  outflush();
  vdprintf(2, fmt, ap);
  writeall(2, "\n", 1);
  hostexit(1);
}

void hostfatal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  hostfail(fmt, ap);
}

#ifdef ZARN_FUZZ
void (*exithook)(int status);
#endif

void hostexit(int status) {
#ifdef ZARN_FUZZ
  if (exithook)
    exithook(status);
#endif
  _exit(status);
}
