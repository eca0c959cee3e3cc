// Recognising include lines.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// A line piece of at most this many bytes is examined as a line of its own.
constexpr size_t piecemax = 199;

// Yes when the piece is an include line: a '#' that is the first non-blank,
// "include", and a name in double quotes or angle brackets. The piece ends
// at its first NUL byte.
bool isinclude(std::string_view piece, std::string_view& name, bool& quoted);

// Calls f(name, quoted) for each include line of a text, piece by piece.
template <class F>
void eachinclude(std::string_view text, F f) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    size_t room = std::min(size_t(end - p), piecemax);
    const char* nl = static_cast<const char*>(memchr(p, '\n', room));
    const char* next = nl ? nl + 1 : p + room;
    std::string_view name;
    bool quoted;
    if (isinclude(std::string_view(p, size_t(next - p)), name, quoted))
      f(name, quoted);
    p = next;
  }
}
