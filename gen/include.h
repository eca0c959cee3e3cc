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

// Calls f(name, quoted) for each include line of a text. A line is read in
// pieces of at most piecemax bytes, each ending after its LF, and each
// piece is examined as a line of its own. Only a piece whose first
// non-blank is '#' can be an include line, so the search goes from one '#'
// to the next and works out the piece that holds it.
template <class F>
void eachinclude(std::string_view text, F f) {
  const char* start = text.data();
  const char* end = start + text.size();
  const char* p = start;
  const char* line = start;  // the start of the line that holds p
  while (p < end) {
    const char* hash = static_cast<const char*>(memchr(p, '#', size_t(end - p)));
    if (!hash)
      return;
    if (size_t lf = std::string_view(p, size_t(hash - p)).rfind('\n'); lf != std::string_view::npos)
      line = p + lf + 1;
    const char* piece = line + size_t(hash - line) / piecemax * piecemax;
    size_t room = std::min(size_t(end - piece), piecemax);
    const char* nl = static_cast<const char*>(memchr(piece, '\n', room));
    const char* next = nl ? nl + 1 : piece + room;
    std::string_view name;
    bool quoted;
    if (isinclude(std::string_view(piece, size_t(next - piece)), name, quoted))
      f(name, quoted);
    p = next;
    if (nl)
      line = next;
  }
}
