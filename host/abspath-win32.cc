// The absolute form of a path on Windows: the system's full path name, the
// drive's current directory put in front of a relative path and "." and
// ".." resolved in the text, as DOS did. Every separator comes out as '\'.
#include <windows.h>

#include "host/host.h"
#include "host/win32.h"

bool hostabs(std::string_view path, std::string& out) {
  const char* p = syspath(path);
  out.resize(out.capacity() > 260 ? out.capacity() : 260);
  for (;;) {
    DWORD n = GetFullPathNameA(p, DWORD(out.size()), out.data(), nullptr);
    if (n == 0)
      return false;
    if (n < out.size()) {
      out.resize(n);
      return true;
    }
    out.resize(n);
  }
}

// The system keeps the current directories; nothing is remembered here.
void absreset() {}
