/*
 * Splits and joins paths as byte strings, lower-casing a directory in pathbase and a name in
 * joinlower.
 */
#include "lib/path.h"

#include "base/chars.h"
#include "base/fold.h"
#include "base/pathkind.h"

std::optional<std::string_view> dirview(std::string_view path) {
  size_t i = dirlength(path);
  if (i-- == 0)
    return std::nullopt;
  // Keeps the final separator of "\x", "c:x" and "c:\x", giving "\", "c:" and "c:\", while "a\x"
  // gives "a".
  bool keep = i == 0 || path[i] == ':' || path[i - 1] == ':';
  return path.substr(0, keep ? i + 1 : i);
}

std::string pathbase(std::string_view dir, bool afterdrive) {
  std::string p(dir.size(), '\0');
  lowercopy(dir.data(), dir.size(), p.data());
  if (p.empty() || (!isdirsep(p.back()) && !(afterdrive && p.back() == ':')))
    p.push_back('\\');
  return p;
}

// base is copied as it is and must not point into out, which is resized first.
std::string_view joinlower(std::string& out, std::string_view base, std::string_view name) {
  out.resize(base.size() + name.size());
  base.copy(out.data(), base.size());
  lowercopy(name.data(), name.size(), out.data() + base.size());
  return out;
}

std::string makepath(const std::optional<std::string>& dir, std::string_view name) {
  std::string p;
  joinlower(p, dir ? pathbase(*dir) : std::string(), name);
  return p;
}
