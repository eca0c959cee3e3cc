#include "gen/rule.h"

#include <cstring>

#include "gen/scan.h"
#include "gen/settings.h"
#include "host/host.h"
#include "lib/strlist.h"

long column;

namespace {

constexpr long width = 75;
constexpr long tabwidth = 8;

}  // namespace

void putword(std::string_view word) {
  long n = long(word.size()) + 1;
  column += n;
  bool brk = column >= width;
  if (brk)
    column = n + tabwidth;
  char* p = outspace(word.size() + (brk ? 4 : 1));
  if (brk) {
    memcpy(p, "\\\n\t", 3);
    p += 3;
  }
  memcpy(p, word.data(), word.size());
  if (unixsep)
    for (size_t i = 0; i < word.size(); i++)
      if (p[i] == '\\')
        p[i] = '/';
  p[word.size()] = ' ';
}

void putword() {
  column = 0;
}

void putrule(const char* source) {
  static std::string target;
  putword();
  formattarget(tformat, stem(source), target);
  if (allname || varname)
    listadd(objects, target.c_str());
  target.push_back(':');
  putword(target);
  if (withsrc)
    putword(source);
  for (const found* d : deps)
    putword(d->text);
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
    if (c == '/' || c == '\\')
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

void formattarget(const char* format, std::string_view stem, std::string& out) {
  out.clear();
  for (const char* p = format; *p; p++) {
    if (*p != '%') {
      out.push_back(*p);
    } else if (*++p == '%') {
      out.push_back('%');
    } else {
      out.append(stem);
    }
  }
}
