#include "lib/path.h"

#include "base/chars.h"
#include "host/host.h"
#include "base/pathkind.h"

namespace {

std::optional<std::string> pathprefix;

}  // namespace

std::optional<std::string> dirpart(std::string_view path) {
  std::optional<std::string_view> dir = dirview(path);
  if (!dir)
    return std::nullopt;
  return std::string(*dir);
}

std::optional<std::string_view> dirview(std::string_view path) {
  size_t i = dirlength(path);
  if (i-- == 0)
    return std::nullopt;
  bool keep = i == 0 || path[i] == ':' || path[i - 1] == ':';
  return path.substr(0, keep ? i + 1 : i);
}

std::optional<std::string> setprefix(std::optional<std::string> prefix) {
  std::swap(prefix, pathprefix);
  return prefix;
}

std::string makepath(const std::optional<std::string>& dir, std::string_view name) {
  std::string p;
  if (pathprefix) {
    p = *pathprefix;
    if (p.empty() || (!isdirsep(p.back()) && p.back() != ':'))
      p.push_back('\\');
  }
  if (dir) {
    p.append(*dir);
    if (dir->empty() || !isdirsep(dir->back()))
      p.push_back('\\');
  }
  p.append(name);
  lowerall(p);
  return p;
}

bool samefile(std::string_view a, std::string_view b) {
  std::string fa, fb;
  if (!hostabs(a, fa) || !hostabs(b, fb) || pathcmp(fa, fb) != 0)
    return false;
  if (!hasparent(a) && !hasparent(b))
    return true;
  fileid ia, ib;
  return hostfileid(a, ia) && hostfileid(b, ib) && ia == ib;
}

int pathcmp(std::string_view a, std::string_view b) {
  size_t i = 0;
  for (;; i++) {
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
