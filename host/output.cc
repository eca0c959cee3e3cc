// Buffered standard output, messages and process exit: what both hosts
// share. output-posix.cc and output-win32.cc write the bytes and end the
// process.
#include "host/fault.h"
#include "host/host.h"
#include "host/output.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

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

// A text that a message shows is written with each control byte as '?',
// as `ls -q` shows it: a message is always one line, and never a command
// to the terminal. The formats' own texts hold none.
void shown(char* text, size_t n) {
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127)
      text[i] = '?';
  }
}

[[noreturn]] void writefailed() {
  outbroken = true;
  outreset();
  static const char msg[] = "Imposible escribir la salida\n";
  syswrite(2, msg, sizeof msg - 1);
  hostexit(1);
}

}  // namespace

bool outflush() {
  size_t n = outlen();
  outreset();
  if (outbroken)
    return false;
  if (n > 0 && !syswrite(1, outbuf.data(), n)) {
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

// The message is formatted whole, then written with its newline in one
// go. Most fit the buffer on the stack, the messages of a lack of memory
// among them; a longer one (a long path) takes a block of its own, and
// should even that fail, it is written as far as the buffer holds it.
void hostfail(const char* fmt, va_list ap) {
  outflush();
  char small[4096];
  va_list again;
  va_copy(again, ap);
  int len = vsnprintf(small, sizeof small - 1, fmt, ap);
  char* text = small;
  size_t n = len < 0 ? 0 : size_t(len);
  if (n >= sizeof small - 1) {
    char* big = static_cast<char*>(malloc(n + 2));
    if (big && vsnprintf(big, n + 1, fmt, again) >= 0)
      text = big;
    else
      n = sizeof small - 2;
  }
  va_end(again);
  shown(text, n);
  text[n] = '\n';
  syswrite(2, text, n + 1);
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
  sysexit(status);
}
