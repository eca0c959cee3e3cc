#include "gen/rule.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gen/name.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "base/chars.h"
#include "host/host.h"
#include "lib/strlist.h"

int64_t column;

namespace {

// Columns are 64 bits on every host (long is 32 on Windows): a word not
// ready adds aside, 2^40, to the column.
constexpr int64_t width = 75;
constexpr int64_t tabwidth = 8;

// Words are copied in blocks of this many bytes where they fit: the table's
// text and the room taken in the output leave this much to spare after
// the last word. A copy of a known size is a few moves and no call:
// callgrind on bench's t20000, 392 M instructions so, 409 M copying each
// word by its length.
constexpr size_t block = 32;

// The one rule of the line breaks. Where a word of n columns, its space
// included, goes: after the continuation when it would reach the last
// column, on a line that starts a tab in. The continuation is stored as
// four bytes, the last of them the word's to overwrite, so p needs room
// for four bytes more than the word.
char* place(char* p, int64_t& col, size_t n) {
  col += int64_t(n);
  if (col >= width) {
    memcpy(p, "\\\n\t\t", 4);
    p += 3;
    col = int64_t(n) + tabwidth;
  }
  return p;
}

void unixword(char* p, size_t len) {
  if (!unixsep)
    return;
  char* end = p + len;
  while ((p = static_cast<char*>(memchr(p, '\\', size_t(end - p)))))
    *p++ = '/';
}

// Room for a word that takes len bytes as written, and its space, after
// the continuation when the word would reach the last column.
char* wordspace(size_t len) {
  char* p = place(outreserve(len + 4), column, len + 1);
  p[len] = ' ';
  outcommit(p + len + 1);
  return p;
}

// What a rule writes for each path of the scanner, worked out once per path
// and per -u setting: the name with each '$' doubled, under -u '/' for '\',
// and its space. A name that make would misread is refused when a rule
// would write it.
//
// cols is what the word adds to the column: its length as written, for a
// word of at most a block. For a longer word it is aside plus that length,
// and for a word not made yet or refused aside alone: either reaches the
// last column, so the writer's one test of the column also sends these off
// the common way.
constexpr size_t aside = size_t(1) << 40;

struct word {
  size_t at = std::string::npos;  // npos: not made yet
  size_t cols = aside;
};

size_t length(const word& w) {
  return w.cols >= aside ? w.cols - aside : w.cols;
}

struct wordtable {
  std::vector<word> bypath[2];  // by unixsep
  std::string text;             // the words, then block spare bytes once there are any
  size_t longest = 0;
  uint32_t epoch = 0;
};

wordtable words;

void makeword(uint32_t path, word& w) {
  std::string_view name = pathtext(path);
  w.at = words.text.size() - block;
  if (!safename(name))
    return;
  size_t len = name.size() + dollars(name);
  words.text.resize(w.at + len + 1 + block);
  char* p = words.text.data() + w.at;
  copyname(p, name);
  unixword(p, len);
  p[len] = ' ';
  len++;
  w.cols = len <= block ? len : aside + len;
  words.longest = std::max(words.longest, len);
}

std::vector<word>& wordsnow() {
  if (words.epoch != pathepoch()) {
    words = wordtable();
    words.epoch = pathepoch();
  }
  if (words.text.empty())
    words.text.resize(block);
  std::vector<word>& v = words.bypath[unixsep];
  if (v.size() < pathcount())
    v.resize(pathcount());
  return v;
}

// Makes the words of the dependencies from d on that are not made yet and
// gives the room to write them; a name that make would misread ends the
// run.
size_t makedeps(std::vector<word>& v, const uint32_t* d, const uint32_t* end) {
  size_t room = 0;
  for (; d != end; d++) {
    word& w = v[*d];
    if (w.at == std::string::npos)
      makeword(*d, w);
    if (w.cols == aside)
      refusename(pathtext(*d));
    room += length(w) + 3;
  }
  return room;
}

// Writes the dependencies from d on at p, where there is room for them,
// and stops at the first word that is not ready, leaving d there.
char* putdeps(char* p, int64_t& col, const std::vector<word>& v, const uint32_t*& from, const uint32_t* end) {
  const word* table = v.data();
  const char* text = words.text.data();
  int64_t c = col;
  const uint32_t* d = from;
  for (; d != end; d++) {
    word w = table[*d];
    // The common way: a word of at most a block that fits on the line,
    // copied as a whole block. Everything else goes through place.
    if (c + int64_t(w.cols) < width) {
      c += int64_t(w.cols);
      memcpy(p, text + w.at, block);
      p += w.cols;
      continue;
    }
    if (w.cols == aside)
      break;
    size_t n = length(w);
    p = place(p, c, n);
    // A short word still goes as a whole block: a copy of a known size
    // takes no call.
    if (w.cols < aside)
      memcpy(p, text + w.at, block);
    else
      memcpy(p, text + w.at, n);
    p += n;
  }
  col = c;
  from = d;
  return p;
}

// The -t template cut at its "%s", with each "%%" made one '%', so that a
// target is written in three pieces. It is cut again when the template
// changes.
struct cuttemplate {
  std::string format;
  std::string before;
  std::string after;
  bool stem = false;
};

cuttemplate lastcut;

const cuttemplate& cut(const char* format) {
  cuttemplate& t = lastcut;
  if (strcmp(t.format.c_str(), format) == 0)
    return t;
  t = cuttemplate{format, "", "", false};
  std::string* part = &t.before;
  for (const char* p = format; *p; p++) {
    if (*p != '%') {
      part->push_back(*p);
    } else if (p[1] == '%') {
      part->push_back('%');
      p++;
    } else if (p[1]) {
      t.stem = true;
      part = &t.after;
      p++;
    }
  }
  return t;
}

// What the rule writes first: the target and, under -s, the source.
struct head {
  const cuttemplate& target;
  std::string_view stem;
  size_t stemlen;  // as written
  std::string_view source;
  size_t sourcelen;
  size_t room;
};

char* puthead(char* p, int64_t& col, const head& h) {
  const cuttemplate& t = h.target;
  size_t len = t.before.size() + h.stemlen + t.after.size();
  p = place(p, col, len + 2);
  char* start = p;
  memcpy(p, t.before.data(), t.before.size());
  p += t.before.size();
  if (t.stem) {
    copyname(p, h.stem);
    p += h.stemlen;
  }
  memcpy(p, t.after.data(), t.after.size());
  p += t.after.size();
  unixword(start, len);
  *p++ = ':';
  *p++ = ' ';
  if (withsrc) {
    p = place(p, col, h.sourcelen + 1);
    copyname(p, h.source);
    unixword(p, h.sourcelen);
    p += h.sourcelen;
    *p++ = ' ';
  }
  return p;
}

// Writes the whole rule in room taken at once and hands it over only when it
// is complete, so that nothing of a rule that is refused is written. Where
// the room is there already and every word is ready, one pass does it;
// otherwise the words are made and checked first, and the room measured.
void putline(const head& h) {
  std::vector<word>& v = wordsnow();
  const uint32_t* d = deps.data();
  const uint32_t* end = d + deps.size();
  size_t room = h.room + block;
  size_t left = size_t(outend - outnext);
  int64_t col = 0;
  char* p = nullptr;
  if (left >= room && deps.size() <= (left - room) / (words.longest + 3)) {
    p = putdeps(puthead(outnext, col, h), col, v, d, end);
    // Where a word was not ready, the rest goes on from it if it still fits.
    if (d != end) {
      size_t rest = makedeps(v, d, end) + 1 + block;
      p = size_t(outend - p) >= rest ? putdeps(p, col, v, d, end) : nullptr;
    }
  }
  if (!p) {
    d = deps.data();
    room += makedeps(v, d, end);
    col = 0;
    p = putdeps(puthead(outreserve(room), col, h), col, v, d, end);
  }
  *p++ = '\n';
  column = col;
  if (allname || varname) {
    static std::string target;  // a buffer reused
    formattarget(tformat, h.stem, target);
    listadd(objects, target.c_str());
  }
  outcommit(p);
}

}  // namespace

void putword(std::string_view word) {
  char* p = wordspace(word.size());
  memcpy(p, word.data(), word.size());
  unixword(p, word.size());
}

void putword() {
  column = 0;
}

void putrule(const char* source) {
  const cuttemplate& t = cut(tformat);
  std::string_view st = stem(source);
  if (t.stem)
    checkstem(t.before, st, t.after, unixsep, source);
  size_t stemlen = t.stem ? st.size() + dollars(st) : 0;
  // The target, ": ", a continuation and the newline.
  head h{t, st, stemlen, source, 0, t.before.size() + stemlen + t.after.size() + 6};
  if (withsrc) {
    checkname(h.source);
    h.sourcelen = h.source.size() + dollars(h.source);
    h.room += h.sourcelen + 4;
  }
  putline(h);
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
  const cuttemplate& t = cut(format);
  out = t.before;
  if (!t.stem)
    return std::string::npos;
  size_t at = out.size();
  out.resize(at + stem.size() + dollars(stem));
  copyname(out.data() + at, stem);
  out.append(t.after);
  return at;
}
