#include "lib/args.h"

#include <cstring>
#include <string>

#include "host/host.h"
#include "lib/alloc.h"

namespace {

bool isdelim(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 26 || c == ' ';
}

}  // namespace

size_t splitargs(char* text, const char** slots, size_t max) {
  if (slots) {
    for (size_t i = strlen(text); i > 0 && isdelim(static_cast<unsigned char>(text[i - 1])); i--)
      text[i - 1] = '\0';
  }
  size_t count = 0;
  bool inword = false;
  for (char* p = text; *p; p++) {
    bool delim = isdelim(static_cast<unsigned char>(*p));
    if (!inword && !delim) {
      if (slots) {
        if (count == max)
          break;
        slots[count] = p;
      }
      count++;
      inword = true;
      if (slots && count == max)
        break;
    } else if (inword && delim) {
      if (slots)
        *p = '\0';
      inword = false;
    }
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
