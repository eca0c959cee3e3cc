// The absolute form of a path: the drive, the current directory in front of
// a relative path, "." and ".." resolved. It looks at the text only.
#include "host/host.h"

#include <cerrno>
#include <unistd.h>

namespace {

bool issep(char c) {
  return c == '\\' || c == '/';
}

// The current directory is asked for once; a run started in a directory
// that has since gone has none, and relative paths then have no form.
const std::string* currentdir() {
  static bool asked;
  static bool known;
  static std::string cwd;
  if (!asked) {
    asked = true;
    std::vector<char> buf(4096);
    for (;;) {
      if (getcwd(buf.data(), buf.size())) {
        cwd = buf.data();
        known = true;
        break;
      }
      if (errno != ERANGE)
        break;
      buf.resize(buf.size() * 2);
    }
  }
  return known ? &cwd : nullptr;
}

// Appends the components of s to out (which holds "X:" and maybe more
// components), each after a '\'. Fails for a ".." above the root.
bool addcomponents(std::string_view s, size_t root, std::string& out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && issep(s[i]))
      i++;
    size_t j = i;
    while (j < s.size() && !issep(s[j]))
      j++;
    std::string_view c = s.substr(i, j - i);
    i = j;
    if (c.empty() || c == ".")
      continue;
    if (c == "..") {
      if (out.size() <= root)
        return false;
      out.resize(out.find_last_of('\\'));
      continue;
    }
    out.push_back('\\');
    out.append(c);
  }
  return true;
}

}  // namespace

// Every separator comes out as '\': the form is only ever compared with
// '\' and '/' counted as one, and a single spelling lets it serve as a key.
bool hostabs(std::string_view path, std::string& out) {
  char drive = 'C';
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))) {
    drive = path[0];
    path.remove_prefix(2);
  }
  out.clear();
  if (!path.empty() && issep(path[0])) {
    out.push_back(drive);
    out.push_back(':');
  } else {
    const std::string* cwd = currentdir();
    if (!cwd)
      return false;
    out = "C:";
    if (!addcomponents(*cwd, 2, out))
      return false;
  }
  if (!addcomponents(path, 2, out))
    return false;
  if (out.size() == 2)
    out.push_back('\\');
  return true;
}
