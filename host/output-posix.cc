// Standard output and error, and the process's end, on POSIX: the bytes
// as they are, LF line ends.
#include "host/output.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/host.h"

namespace {

// A descriptor that the caller left non-blocking (EAGAIN, EWOULDBLOCK on a
// full pipe) is waited on until it takes more, and written again: that is
// no write error, and the message written after the output still arrives
// where the two share a pipe.
bool writeall(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR)
        continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
      struct pollfd wait = {fd, POLLOUT, 0};
      if (poll(&wait, 1, -1) < 0 && errno != EINTR)
        return false;
      continue;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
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

bool syswrite(int stream, const char* p, size_t n) {
  return writeall(stream, p, n);
}

void sysexit(int status) {
  _exit(status);
}
