// The include-line recogniser against a plain reading of what it must do:
// the text without CRs up to its first Ctrl-Z, cut into pieces of at most
// 199 bytes, each ending after its LF, each examined as a C string.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/entry.h"
#include "gen/include.h"

namespace {

struct line {
  std::string name;
  bool quoted;
  bool operator==(const line&) const = default;
};

bool plaininclude(std::string_view piece, line& l) {
  std::string s(piece.substr(0, piece.find('\0')));
  size_t i = 0;
  auto blanks = [&] {
    while (i < s.size() && isspace(static_cast<unsigned char>(s[i])))
      i++;
  };
  blanks();
  if (s.compare(i, 1, "#") != 0)
    return false;
  i++;
  blanks();
  if (s.compare(i, 7, "include") != 0)
    return false;
  i += 7;
  blanks();
  if (i == s.size() || (s[i] != '"' && s[i] != '<'))
    return false;
  l.quoted = s[i] == '"';
  size_t close = s.find(l.quoted ? '"' : '>', i + 1);
  if (close == std::string::npos)
    return false;
  l.name = s.substr(i + 1, close - i - 1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);

  std::string text;
  for (char c : raw.substr(0, raw.find('\x1a')))
    if (c != '\r')
      text.push_back(c);

  // The scanner takes the bytes as they are and must find what the pieces
  // of the DOS text hold; given the DOS text itself, it must find the same.
  std::vector<line> plain;
  for (size_t at = 0; at < text.size();) {
    size_t lf = text.find('\n', at);
    size_t end = std::min({lf == std::string::npos ? text.size() : lf + 1, at + piecemax, text.size()});
    std::string_view piece(text.data() + at, end - at);
    line l;
    bool yes = plaininclude(piece, l);
    std::string_view name;
    bool quoted;
    check(isinclude(piece, name, quoted) == yes);
    if (yes) {
      check(name == l.name && quoted == l.quoted);
      check(name.data() > piece.data() && name.data() + name.size() < piece.data() + piece.size());
      plain.push_back(l);
    }
    at = end;
  }
  for (const std::string* t : {&raw, &text}) {
    std::vector<line> found;
    eachinclude(*t, [&](std::string_view name, bool quoted) {
      found.push_back({std::string(name), quoted});
    });
    check(found == plain);
  }
  return 0;
}
