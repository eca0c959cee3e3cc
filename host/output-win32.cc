// Buffered standard output, messages and process exit on Windows. Both
// standard streams are text streams, as on DOS: each '\n' reaches the file
// as CR LF.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/fault.h"
#include "host/host.h"

// The C run-time's own expansion of wildcards in the command line is off:
// zarn expands its sources itself, with DOS's rules and its own order.
extern "C" {
int _dowildcard = 0;
}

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

// Writes every byte. A pipe left in non-blocking mode takes nothing for a
// while: that is waited out, no message is lost. Anything else that fails
// (a full disk, a closed handle, a pipe whose reader has gone) is a write
// error.
bool rawwrite(HANDLE h, const char* p, size_t n) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE)
    return false;
  while (n > 0) {
    DWORD want = DWORD(std::min(n, size_t(1) << 20));
    DWORD w = 0;
    if (!WriteFile(h, p, want, &w, nullptr))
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

// Text mode: each '\n' goes out as CR LF.
bool writeall(DWORD which, const char* p, size_t n) {
  HANDLE h = GetStdHandle(which);
  static std::string text;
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

[[noreturn]] void writefailed() {
  outbroken = true;
  outreset();
  static const char msg[] = "Imposible escribir la salida\n";
  writeall(STD_ERROR_HANDLE, msg, sizeof msg - 1);
  hostexit(1);
}

}  // namespace

// A closed standard handle stays closed: Windows hands no new file the
// place of a standard handle, so every write to it fails.
void hostinit() {}

bool outflush() {
  size_t n = outlen();
  outreset();
  if (outbroken)
    return false;
  if (n > 0 && !writeall(STD_OUTPUT_HANDLE, outbuf.data(), n)) {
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
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  std::string msg(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0)
    vsnprintf(msg.data(), msg.size() + 1, fmt, again);
  va_end(again);
  msg.push_back('\n');
  writeall(STD_ERROR_HANDLE, msg.data(), msg.size());
  hostexit(1);
}

void hostfatal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  hostfail(fmt, ap);
}

void hostexit(int status) {
  ExitProcess(UINT(status));
}
