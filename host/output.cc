// Buffered standard output, messages and process exit.
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t outcap = size_t(1) << 20;
std::vector<char> outbuf;
size_t outlen;
bool outbroken;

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
  outlen = 0;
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
  if (outbroken)
    return false;
  if (outlen > 0 && !writeall(1, outbuf.data(), outlen)) {
    outbroken = true;
    outlen = 0;
    return false;
  }
  outlen = 0;
  return true;
}

char* outspace(size_t n) {
  if (outbuf.size() < outcap)
    outbuf.resize(outcap);
  if (outbuf.size() - outlen < n) {
    if (!outflush())
      writefailed();
    if (outbuf.size() < n)
      outbuf.resize(n);
  }
  char* p = outbuf.data() + outlen;
  outlen += n;
  return p;
}

void outwrite(std::string_view s) {
  if (!s.empty())
    memcpy(outspace(s.size()), s.data(), s.size());
}

std::string_view outpending() {
  return std::string_view(outbuf.data(), outlen);
}

void outdiscard() {
  outlen = 0;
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

void hostexit(int status) {
  _exit(status);
}
