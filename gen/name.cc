#include "gen/name.h"

#include <array>
#include <cstring>

#include "host/chars.h"
#include "lib/alloc.h"

namespace {

enum : unsigned char { plain, refused, colon, dollar, percent };

constexpr std::array<unsigned char, 256> kinds = [] {
  std::array<unsigned char, 256> k{};
  for (int c = 1; c < 32; c++)
    k[c] = refused;
  k[127] = refused;
  for (unsigned char c : std::string_view(" #;=|"))
    k[c] = refused;
  k[':'] = colon;
  k['$'] = dollar;
  k['%'] = percent;
  return k;
}();

// Yes when the name holds a byte that make reads as syntax; '%' only
// counts where pct says so.
bool misread(std::string_view name, bool pct) {
  for (size_t i = 0; i < name.size(); i++) {
    switch (kinds[static_cast<unsigned char>(name[i])]) {
    case refused:
      return true;
    case colon:
      if (i != 1 || !isletter(name[0]))
        return true;
      break;
    case percent:
      if (pct)
        return true;
      break;
    }
  }
  return false;
}

}  // namespace

bool safename(std::string_view name) {
  return !misread(name, false);
}

void refusename(std::string_view name) {
  fatal("Nombre invalido para make: \"%.*s\"", int(name.size()), name.data());
}

void checkname(std::string_view name) {
  if (misread(name, false))
    refusename(name);
}

void checkstem(std::string_view stem, bool textbefore, const char* source) {
  if (misread(stem, true) || (textbefore && hasdrive(stem)))
    refusename(source);
}

size_t dollars(std::string_view name) {
  size_t n = 0;
  for (const char *p = name.data(), *end = p + name.size();
       (p = static_cast<const char*>(memchr(p, '$', size_t(end - p)))); p++)
    n++;
  return n;
}

char* copyname(char* out, std::string_view name) {
  for (char c : name) {
    *out++ = c;
    if (c == '$')
      *out++ = '$';
  }
  return out;
}
