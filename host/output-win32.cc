// Standard output and error, and the process's end, on Windows. Both
// standard streams are text streams, as on DOS: each '\n' reaches the file
// as CR LF (the 75 columns of a rule count no CR).
#include <windows.h>

#include <algorithm>
#include <string>

#include "host/host.h"
#include "host/output.h"

// The C run-time's own expansion of wildcards in the command line is off:
// zarn expands its sources itself, with DOS's rules and its own order.
extern "C" {
int _dowildcard = 0;
}

namespace {

// Writes every byte. A pipe left in non-blocking mode (PIPE_NOWAIT) takes
// nothing while it is full: that is waited out, and no message is lost.
// Anything else that fails (a full disk, a closed handle, a pipe whose
// reader has gone) is a write error; Windows has no SIGPIPE.
bool rawwrite(HANDLE h, const char* p, size_t n) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE)
    return false;
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(h, p, DWORD(std::min(n, size_t(1) << 20)), &w, nullptr))
      return false;
    if (w == 0) {
      Sleep(1);
      continue;
    }
    p += w;
    n -= w;
  }
  return true;
}

}  // namespace

// A closed standard handle stays closed: Windows gives no file opened later
// the place of a standard handle, so every write to it fails.
void hostinit() {}

bool syswrite(int stream, const char* p, size_t n) {
  HANDLE h = GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  static std::string text;  // a buffer reused
  while (n > 0) {
    size_t take = std::min(n, size_t(1) << 16);
    text.clear();
    for (size_t i = 0; i < take; i++) {
      if (p[i] == '\n')
        text.push_back('\r');
      text.push_back(p[i]);
    }
    if (!rawwrite(h, text.data(), text.size()))
      return false;
    p += take;
    n -= take;
  }
  return true;
}

void sysexit(int status) {
  ExitProcess(UINT(status));
}
