// Recognising include lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// A line piece of at most this many bytes is examined as a line of its own.
constexpr size_t piecemax = 199;

// How far past an include line the search for a Ctrl-Z that ends the text
// goes at once.
constexpr ptrdiff_t ctrlzahead = 512;

// The blanks of an include line: C's white space.
inline bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Yes when the piece is an include line: a '#' that is the first non-blank,
// "include", and a name in double quotes or angle brackets. The piece ends
// at its first NUL byte.
bool isinclude(std::string_view piece, std::string_view& name, bool& quoted);

// Calls f(name, quoted) for each include line of one line, its LF
// included, read in pieces of at most piecemax bytes, each examined as a
// line of its own. Only a piece whose first non-blank is '#' can be an
// include line, so the search goes from one '#' to the next, the first at
// hash, and works out the piece that holds it.
template <class F>
void eachpiece(std::string_view line, const char* hash, F& f) {
  const char* start = line.data();
  const char* end = start + line.size();
  while (hash) {
    const char* piece = start + size_t(hash - start) / piecemax * piecemax;
    const char* next = std::min(end, piece + piecemax);
    std::string_view name;
    bool quoted;
    if (isinclude(std::string_view(piece, size_t(next - piece)), name, quoted))
      f(name, quoted);
    hash = next < end ? static_cast<const char*>(memchr(next, '#', size_t(end - next))) : nullptr;
  }
}

// Whether "include" can follow the '#' at hash, blanks skipped. A CR is a
// blank, but where one falls among the next seven bytes dropping it may
// join "include" up, so the line is then examined.
inline bool mayinclude(const char* hash, const char* end) {
  const char* p = hash + 1;
  while (p < end && blank(*p))
    p++;
  // The blanks skipped take every CR before the first byte.
  if (p == end || *p != 'i')
    return false;
  std::string_view next(p, std::min<size_t>(size_t(end - p), 7));
  return next == "include" || std::find(next.begin(), next.end(), '\r') != next.end();
}

// Calls f(name, quoted) for each include line of a file's bytes read as
// DOS text mode reads them: the text ends at the first Ctrl-Z and every CR
// is dropped. A '#' that "include" does not follow starts no include line,
// so only the lines that hold one are cut into pieces, only those need
// their CRs dropped, and the search for a Ctrl-Z goes no further than the
// end of the last of them. The name stays valid during the call only.
template <class F>
void eachinclude(std::string_view text, F f) {
  static std::string bare;  // a buffer reused: the line without its CRs
  const char* end = text.data() + text.size();
  const char* line = text.data();  // the start of a line at or before p
  const char* noctrlz = line;      // no Ctrl-Z before this
  for (const char* p = line; p < end;) {
    const char* hash = static_cast<const char*>(memchr(p, '#', size_t(end - p)));
    if (!hash)
      return;
    if (!mayinclude(hash, end)) {
      p = hash + 1;
      continue;
    }
    if (size_t lf = std::string_view(line, size_t(hash - line)).rfind('\n'); lf != std::string_view::npos)
      line += lf + 1;
    const char* nl = static_cast<const char*>(memchr(hash, '\n', size_t(end - hash)));
    const char* next = nl ? nl + 1 : end;
    if (next > noctrlz) {
      // Include lines come together, mostly: the search goes a little past
      // this one. Where the text ends in this line, the line is looked at
      // again as cut there.
      const char* to = end - next > ctrlzahead ? next + ctrlzahead : end;
      if (const void* z = memchr(noctrlz, 26, size_t(to - noctrlz))) {
        end = noctrlz = static_cast<const char*>(z);
        if (end < next) {
          p = line;
          continue;
        }
      } else {
        noctrlz = to;
      }
    }
    std::string_view whole(line, size_t(next - line));
    // A CR just before the LF, in a line that is one piece as it stands,
    // changes nothing that is examined.
    const char* cr = static_cast<const char*>(memchr(line, '\r', whole.size()));
    if (cr && !(cr + 1 == nl && whole.size() <= piecemax)) {
      bare.clear();
      size_t before = 0;  // the bytes before the '#', CRs dropped
      for (const char* c = line; c < next; c++)
        if (*c != '\r') {
          before += c < hash;
          bare.push_back(*c);
        }
      whole = bare;
      hash = bare.data() + before;
    }
    eachpiece(whole, hash, f);
    p = line = next;
  }
}
