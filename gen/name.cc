#include "gen/name.h"

#include <array>
#include <cstring>

#include "host/chars.h"
#include "lib/alloc.h"

namespace {

enum : unsigned char { refused = 1, colon = 2, percent = 4 };

constexpr std::array<unsigned char, 256> kinds = [] {
  std::array<unsigned char, 256> k{};
  for (int c = 1; c < 32; c++)
    k[c] = refused;
  k[127] = refused;
  for (unsigned char c : std::string_view(" #;=|"))
    k[c] = refused;
  k[':'] = colon;
  k['%'] = percent;
  return k;
}();

// Yes when the name holds a byte that make reads as syntax; '%' only
// counts where pct says so. The kinds of all the bytes are gathered first:
// most names hold none.
bool misread(std::string_view name, bool pct) {
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  size_t n = name.size();
  size_t i = 0;
  unsigned char seen = 0;
  for (; i + 4 <= n; i += 4)
    seen |= kinds[s[i]] | kinds[s[i + 1]] | kinds[s[i + 2]] | kinds[s[i + 3]];
  for (; i < n; i++)
    seen |= kinds[s[i]];
  if (seen & (pct ? refused | percent : refused))
    return true;
  if (!(seen & colon))
    return false;
  // A ':' is a drive's only as the second byte, after a letter.
  size_t at = name.find(':');
  return at != 1 || !isletter(name[0]) || name.find(':', 2) != std::string_view::npos;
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
  const char* p = name.data();
  const char* end = p + name.size();
  if (p == end)
    return out;
  while (const char* q = static_cast<const char*>(memchr(p, '$', size_t(end - p)))) {
    size_t n = size_t(q - p) + 1;
    memcpy(out, p, n);
    out += n;
    *out++ = '$';
    p = q + 1;
  }
  memcpy(out, p, size_t(end - p));
  return out + (end - p);
}
