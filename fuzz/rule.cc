// The rule writer on random words: bytes 0 end a rule, LFs end a word, and
// the first byte turns the '/' separator on (bit 0) and has the words
// written as file names (bit 1), each '$' doubled. A line is at most 75
// columns as written (a tab counting eight) unless it holds one word alone,
// is broken only before a word that would not fit, and the output without
// its breaks is the words as written, each followed by a space.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/entry.h"
#include "gen/rule.h"
#include "gen/settings.h"
#include "host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  unixsep = data[0] & 1;
  bool names = data[0] & 2;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  outdiscard();
  std::string joined;
  while (!in.empty()) {
    size_t end = std::min(in.find('\0'), in.size());
    std::string_view rule = in.substr(0, end);
    in.remove_prefix(std::min(end + 1, in.size()));

    putword();
    long col = 0;  // the width of the line so far, as the output shows it
    int onthisline = 0;
    for (;;) {
      size_t lf = std::min(rule.find('\n'), rule.size());
      std::string word(rule.substr(0, lf));
      size_t before = outpending().size();
      if (names) {
        std::string doubled;
        for (char c : word)
          doubled += c == '$' ? "$$" : std::string(1, c);
        putword(doubled);
      } else {
        putword(word);
      }
      std::string_view put = outpending().substr(before);
      std::string w;
      for (char c : word) {
        w += unixsep && c == '\\' ? '/' : c;
        if (names && c == '$')
          w += '$';
      }
      long n = long(w.size()) + 1;
      if (put.substr(0, 3) == "\\\n\t") {
        check(col + n >= 75);  // broken only before a word that would not fit
        put.remove_prefix(3);
        col = 8;
        onthisline = 0;
      }
      check(put == w + " ");
      col += n;
      onthisline++;
      check(onthisline < 2 || col <= 74);
      joined += w + " ";
      if (lf == rule.size())
        break;
      rule.remove_prefix(lf + 1);
    }
    outwrite("\n");
    joined += "\n";
  }
  std::string out(outpending());
  for (size_t i; (i = out.find("\\\n\t")) != std::string::npos;)
    out.erase(i, 3);
  check(out == joined);
  outdiscard();
  return 0;
}
