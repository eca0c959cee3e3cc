/*
 * Puts the words of a response file into the argument list as pointers into the file's text. The
 * words are counted before the text is changed, so the list can be sized first and then filled by
 * a second pass.
 */
#include "lib/args.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "host/host.h"
#include "lib/alloc.h"

namespace {

// NUL, tab, newline, form feed, carriage return, ^Z and space: all below 33.
constexpr uint64_t delims = 1 | 1 << '\t' | 1 << '\n' | 1 << '\f' | 1 << '\r' | 1 << 26 | uint64_t(1) << ' ';

// NUL counts as a delimiter, which stops the word scan at the end of the text. The range test
// comes first because a shift by 64 or more is undefined.
bool isdelim(char c) {
  auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (delims >> u & 1);
}

}  // namespace

size_t splitargs(char* text, const char** slots, size_t max) {
  if (slots) {
    for (size_t i = strlen(text); i > 0 && isdelim(text[i - 1]); i--)
      text[i - 1] = '\0';
  }
  size_t count = 0;
  for (char* p = text;;) {
    while (*p && isdelim(*p))
      p++;
    if (!*p)
      break;
    if (slots) {
      if (count == max)
        break;
      slots[count] = p;
    }
    count++;
    // The last word stored is not ended here: "a b c" with max 2 gives "a" and "b c". When max is
    // the full count, the trimming above has already ended it.
    if (slots && count == max)
      break;
    while (!isdelim(*p))
      p++;
    if (!*p)
      break;
    if (slots)
      *p = '\0';
    p++;
  }
  return count;
}

void fileargs(std::vector<const char*>& args, char marker) {
  size_t at = 0;
  while (at < args.size() && args[at][0] != marker)
    at++;
  if (at == args.size())
    return;
  const char* name = args[at] + 1;
  // The text lives until exit: the words are pieces of it.
  std::string* text = new std::string;
  switch (readplain(name, *text)) {
  case readstatus::ok:
    break;
  case readstatus::cantopen:
    fatal("fileargs: imposible abrir %s", name);
  case readstatus::cantread:
    fatal("fileargs: imposible leer %s", name);
  }
  char* block = text->data();
  size_t n = splitargs(block, nullptr, 0);
  args.resize(at + n);
  splitargs(block, args.data() + at, n);
}
