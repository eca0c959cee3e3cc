// Recognising include lines.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// A line piece of at most this many bytes is examined as a line of its own.
constexpr size_t piecemax = 199;

// Yes when the piece is an include line: a '#' that is the first non-blank,
// "include", and a name in double quotes or angle brackets. The piece ends
// at its first NUL byte.
bool isinclude(std::string_view piece, std::string_view& name, bool& quoted);

// Calls f(name, quoted) for each include line of one line, its LF
// included, read in pieces of at most piecemax bytes, each examined as a
// line of its own. Only a piece whose first non-blank is '#' can be an
// include line, so the search goes from one '#' to the next and works out
// the piece that holds it.
template <class F>
void eachpiece(std::string_view line, F& f) {
  const char* start = line.data();
  const char* end = start + line.size();
  for (const char* p = start; p < end;) {
    const char* hash = static_cast<const char*>(memchr(p, '#', size_t(end - p)));
    if (!hash)
      return;
    const char* piece = start + size_t(hash - start) / piecemax * piecemax;
    const char* next = std::min(end, piece + piecemax);
    std::string_view name;
    bool quoted;
    if (isinclude(std::string_view(piece, size_t(next - piece)), name, quoted))
      f(name, quoted);
    p = next;
  }
}

// Calls f(name, quoted) for each include line of a text read as DOS text
// mode reads it, with every CR dropped; the text given is cut at its first
// Ctrl-Z already but keeps its CRs. Lines are cut into pieces, so only the
// lines that hold a '#' need their CRs dropped, and most files have few.
// The name stays valid during the call only.
template <class F>
void eachinclude(std::string_view text, F f) {
  static std::string bare;
  const char* end = text.data() + text.size();
  const char* line = text.data();  // the start of the line that holds p
  for (const char* p = line; p < end;) {
    const char* hash = static_cast<const char*>(memchr(p, '#', size_t(end - p)));
    if (!hash)
      return;
    if (size_t lf = std::string_view(p, size_t(hash - p)).rfind('\n'); lf != std::string_view::npos)
      line = p + lf + 1;
    const char* nl = static_cast<const char*>(memchr(hash, '\n', size_t(end - hash)));
    const char* next = nl ? nl + 1 : end;
    std::string_view whole(line, size_t(next - line));
    // A CR just before the LF, in a line that is one piece as it stands,
    // changes nothing that is examined.
    const char* cr = static_cast<const char*>(memchr(line, '\r', whole.size()));
    if (cr && !(cr + 1 == nl && whole.size() <= piecemax)) {
      bare.clear();
      for (char c : whole)
        if (c != '\r')
          bare.push_back(c);
      whole = bare;
    }
    eachpiece(whole, f);
    p = line = next;
  }
}
