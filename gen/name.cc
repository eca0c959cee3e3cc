#include "gen/name.h"

#include <array>
#include <cstring>

#include "base/chars.h"
#include "lib/alloc.h"

namespace {

enum : unsigned char { refused = 1, colon = 2, percent = 4 };

constexpr std::array<unsigned char, 256> kinds = [] {
  std::array<unsigned char, 256> k{};
  for (int c = 1; c < 32; c++)
    k[c] = refused;
  k[127] = refused;
  // Syntax, then wildcards and archive members, which make expands or
  // reads as something other than the file.
  for (unsigned char c : std::string_view(" #;=|*?[()"))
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

bool startswith(std::string_view name, std::string_view head) {
  return name.substr(0, head.size()) == head;
}

// Whole words that make reads as a directive or an order mark, not a file:
// `define` and `undefine` first among the dependencies, `.WAIT` anywhere
// (make 4.4).
bool makeword(std::string_view name) {
  return name == "define" || name == "undefine" || name == ".WAIT";
}

bool capitals(std::string_view s) {
  for (char c : s)
    if (!(c >= 'A' && c <= 'Z') && c != '_')
      return false;
  return true;
}

// The form of make's special targets: '.' and capitals or '_' only.
bool specialtarget(std::string_view stem, std::string_view after) {
  if (stem.empty())
    return after.size() >= 2 && after[0] == '.' && capitals(after.substr(1));
  return stem[0] == '.' && stem.size() + after.size() >= 2 && capitals(stem.substr(1)) && capitals(after);
}

}  // namespace

// A leading '~' is a home directory to make, and a leading "-l" a library
// it finds by its own search when no file of that name exists.
bool safename(std::string_view name) {
  return !misread(name, false) && !startswith(name, "~") && !startswith(name, "-l") && !makeword(name);
}

void refusename(std::string_view name) {
  fatal("Nombre invalido para make: \"%.*s\"", int(name.size()), name.data());
}

void checkname(std::string_view name) {
  if (!safename(name))
    refusename(name);
}

bool safetarget(std::string_view before, std::string_view stem, std::string_view after, bool unix) {
  bool first = before.empty();
  if (misread(stem, true) || (!first && hasdrive(stem)) || (first && startswith(stem, "~")))
    return false;
  // "x&:" is a grouped target, and "x\:" no rule at all.
  if (after.empty() && !stem.empty() && (stem.back() == '&' || (stem.back() == '\\' && !unix)))
    return false;
  // The target is a word of the -a line: the same words are refused there
  // as among the dependencies, where the stem makes them. Short texts
  // are put together without an allocation.
  size_t len = before.size() + stem.size() + after.size();
  if (len <= 8 && makeword(std::string(before).append(stem).append(after)))
    return false;
  auto at = [&](size_t i) {
    return i < before.size() ? before[i] : i - before.size() < stem.size() ? stem[i - before.size()] : '\0';
  };
  if (before.size() < 2 && at(0) == '-' && at(1) == 'l')
    return false;
  return !(first && specialtarget(stem, after));
}

void checkstem(std::string_view before, std::string_view stem, std::string_view after, bool unix,
               const char* source) {
  if (!safetarget(before, stem, after, unix))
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
