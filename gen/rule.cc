#include "gen/rule.h"

#include <cstring>
#include <vector>

#include "gen/name.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "host/chars.h"
#include "host/host.h"
#include "lib/strlist.h"

long column;

namespace {

constexpr long width = 75;
constexpr long tabwidth = 8;

// What a rule writes for each path of the scanner, worked out once per path
// and per -u setting: the name with each '$' doubled and, under -u, '/' for
// '\'. A name that make would misread is marked, and refused when a rule
// would write it.
struct word {
  size_t at = 0;
  uint32_t len = 0;
  bool known = false;
  bool safe = false;
};

struct wordtable {
  std::vector<word> bypath[2];  // by unixsep
  std::string text;
  uint32_t epoch = 0;
};

wordtable words;

// Room for a word that takes len bytes as written, after the continuation
// when the word would reach the last column.
char* wordspace(size_t len) {
  long n = long(len) + 1;
  column += n;
  bool brk = column >= width;
  if (brk)
    column = n + tabwidth;
  char* p = outspace(len + (brk ? 4 : 1));
  if (brk) {
    memcpy(p, "\\\n\t", 3);
    p += 3;
  }
  p[len] = ' ';
  return p;
}

void unixword(char* p, size_t len) {
  if (unixsep)
    for (size_t i = 0; i < len; i++)
      if (p[i] == '\\')
        p[i] = '/';
}

// Words are copied in blocks of this many bytes where they fit: the table's
// text and the room taken in the output leave this much to spare after
// the last word.
constexpr size_t block = 32;

void makeword(uint32_t path, word& w) {
  std::string_view name = pathtext(path);
  w.known = true;
  w.safe = safename(name);
  w.at = words.text.size();
  w.len = uint32_t(name.size() + dollars(name));
  words.text.resize(w.at + w.len + block);
  char* p = words.text.data() + w.at;
  copyname(p, name);
  unixword(p, w.len);
  words.text.resize(w.at + w.len);
}

// The words of the dependencies, worked out where they are not yet, and
// the room to write them all; a name that make would misread ends the run.
size_t checkdeps() {
  if (words.epoch != pathepoch()) {
    words = wordtable();
    words.epoch = pathepoch();
  }
  std::vector<word>& v = words.bypath[unixsep];
  if (v.size() < pathcount())
    v.resize(pathcount());
  size_t room = block;
  for (uint32_t d : deps) {
    word& w = v[d];
    if (!w.known)
      makeword(d, w);
    if (!w.safe)
      refusename(pathtext(d));
    room += w.len + 4;
  }
  return room;
}

// Writes the dependencies: their lengths are known, so the line breaking
// needs no measuring, and the room for them all is taken at once.
void putdeps(size_t room) {
  const std::vector<word>& v = words.bypath[unixsep];
  words.text.reserve(words.text.size() + block);
  const char* text = words.text.data();
  char* p = outreserve(room);
  long col = column;
  for (uint32_t d : deps) {
    const word& w = v[d];
    long n = long(w.len) + 1;
    col += n;
    if (col >= width) {
      memcpy(p, "\\\n\t", 3);
      p += 3;
      col = n + tabwidth;
    }
    if (w.len <= block)
      memcpy(p, text + w.at, block);
    else
      memcpy(p, text + w.at, w.len);
    p += w.len;
    *p++ = ' ';
  }
  column = col;
  outcommit(p);
}

}  // namespace

void putword(std::string_view word) {
  char* p = wordspace(word.size());
  memcpy(p, word.data(), word.size());
  unixword(p, word.size());
}

void putname(std::string_view name) {
  size_t len = name.size() + dollars(name);
  char* p = wordspace(len);
  copyname(p, name);
  unixword(p, len);
}

void putword() {
  column = 0;
}

void putrule(const char* source) {
  static std::string target;
  std::string_view st = stem(source);
  size_t at = formattarget(tformat, st, target);
  if (at != std::string::npos)
    checkstem(st, at > 0, source);
  if (withsrc)
    checkname(source);
  size_t room = checkdeps();
  putword();
  if (allname || varname)
    listadd(objects, target.c_str());
  target.push_back(':');
  putword(target);
  if (withsrc)
    putname(source);
  putdeps(room);
  outwrite("\n");
}

void putsummary(const char* name, const char* separator) {
  putword();
  std::string head = name;
  head.append(separator);
  putword(head);
  for (strnode* o = objects.head; o; o = o->next)
    putword(o->text);
  outwrite("\n");
}

std::string_view stem(std::string_view path) {
  for (size_t i = path.size(); i > 0; i--) {
    char c = path[i - 1];
    if (c == '.')
      return path.substr(0, i - 1);
    if (isdirsep(c))
      break;
  }
  return path;
}

bool checkformat(const char* format) {
  bool stemused = false;
  for (const char* p = format; *p; p++) {
    if (*p != '%')
      continue;
    p++;
    if (*p == '%')
      continue;
    if (*p != 's' || stemused)
      return false;
    stemused = true;
  }
  return true;
}

size_t formattarget(const char* format, std::string_view stem, std::string& out) {
  out.clear();
  size_t at = std::string::npos;
  for (const char* p = format; *p; p++) {
    if (*p != '%') {
      out.push_back(*p);
    } else if (*++p == '%') {
      out.push_back('%');
    } else {
      at = out.size();
      size_t n = out.size();
      out.resize(n + stem.size() + dollars(stem));
      copyname(out.data() + n, stem);
    }
  }
  return at;
}
