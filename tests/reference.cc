/*
 * Works out path, list, allocation and text results with short direct loops that can be followed
 * by hand. samefile builds on pathcmp, and readtext passes what it read through both forms of
 * dostext. No state is held here between calls.
 */
#include "tests/reference.h"

#include <cstdlib>
#include <cstring>

#include "base/chars.h"
#include "base/pathkind.h"
#include "gen/rule.h"
#include "host/fault.h"
#include "host/host.h"
#include "lib/alloc.h"
#include "lib/path.h"

std::optional<std::string> dirpart(std::string_view path) {
  size_t i = dirlength(path);
  if (i-- == 0)
    return std::nullopt;
  // i is now the index of the last separator. A length of 3 for "c:\x" keeps it and gives "c:\",
  // while 4 for "src\a.c" drops it and gives "src".
  bool keep = i == 0 || path[i] == ':' || path[i - 1] == ':';
  return std::string(path.substr(0, keep ? i + 1 : i));
}

std::string prefixedpath(const std::optional<std::string>& prefix, const std::optional<std::string>& dir,
                         std::string_view name) {
  std::string p;
  if (prefix) {
    p = *prefix;
    if (p.empty() || (!isdirsep(p.back()) && p.back() != ':'))
      p.push_back('\\');
  }
  if (dir) {
    p.append(*dir);
    // A final ':' does not count as an ending here, unlike in the prefix, so a directory "c:"
    // becomes "c:\".
    if (dir->empty() || !isdirsep(dir->back()))
      p.push_back('\\');
  }
  p.append(name);
  for (char& c : p)
    c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return p;
}

int pathcmp(std::string_view a, std::string_view b) {
  for (size_t i = 0;; i++) {
    // Past its end a text reads as 0, so "a" against "ab" gives 0 - 98 = -98.
    int ca = i < a.size() ? static_cast<signed char>(a[i]) : 0;
    int cb = i < b.size() ? static_cast<signed char>(b[i]) : 0;
    if (ca == cb) {
      if (ca == 0)
        return 0;
    } else if (!(isdirsep(char(ca)) && isdirsep(char(cb)))) {
      return ca - cb;
    }
  }
}

bool samefile(std::string_view a, std::string_view b) {
  std::string fa, fb;
  if (!hostabs(a, fa) || !hostabs(b, fb) || pathcmp(fa, fb) != 0)
    return false;
  // Equal text is enough only without "..", which after a link can lead to another directory.
  if (!hasparent(a) && !hasparent(b))
    return true;
  fileid ia, ib;
  return hostfileid(a, ia) && hostfileid(b, ib) && ia == ib;
}

void listclear(strlist& list) {
  strnode* n = list.head;
  while (n) {
    strnode* next = n->next;
    free(n->text);
    free(n);
    n = next;
  }
  list.head = list.tail = nullptr;
}

void* domalloc(size_t size) {
  // malloc(0) may return null, which would be taken for exhaustion.
  void* p = allocfails() ? nullptr : malloc(size ? size : 1);
  if (!p)
    fatal("domalloc: memoria insuficiente");
  return p;
}

void putname(std::string_view name) {
  std::string w;
  for (char c : name) {
    w += c;
    if (c == '$')
      w += '$';
  }
  putword(w);
}

size_t dostext(char* text, size_t len) {
  if (const void* z = memchr(text, 26, len))
    len = size_t(static_cast<const char*>(z) - text);
  size_t w = 0;
  // w never passes r, so no unread byte is overwritten.
  for (size_t r = 0; r < len; r++)
    if (text[r] != '\r')
      text[w++] = text[r];
  return w;
}

void dostext(std::string& text) {
  text.resize(dostext(text.data(), text.size()));
}

readstatus readtext(const char* path, std::string& out) {
  std::string_view text;
  readstatus r = readhostfile(hostpath(path).c_str(), text);
  out.assign(text);
  dostext(out);
  return r;
}

bool hostexists(const char* path) {
  return hostfind(path, nullptr);
}
