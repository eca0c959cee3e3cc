#include "gen/include.h"

#include <cstring>

// The piece ends at its first NUL byte; a NUL is no blank and no part of
// "include", so only the name needs looking at for one.
bool isinclude(std::string_view piece, std::string_view& name, bool& quoted) {
  const char* p = piece.data();
  const char* end = p + piece.size();
  while (p < end && blank(*p))
    p++;
  if (p == end || *p != '#')
    return false;
  p++;
  while (p < end && blank(*p))
    p++;
  if (end - p < 7 || memcmp(p, "include", 7) != 0)
    return false;
  p += 7;
  while (p < end && blank(*p))
    p++;
  if (p == end || (*p != '"' && *p != '<'))
    return false;
  quoted = *p == '"';
  const char* first = p + 1;
  const char* close = static_cast<const char*>(memchr(first, quoted ? '"' : '>', size_t(end - first)));
  if (!close || memchr(first, '\0', size_t(close - first)))
    return false;
  name = std::string_view(first, size_t(close - first));
  return true;
}
