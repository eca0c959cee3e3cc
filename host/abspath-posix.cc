// The absolute form of a path on POSIX: the drive, the current directory in
// front of a relative path, "." and ".." resolved. It looks at the text only.
#include "base/chars.h"
#include "host/host.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Appends the components of s to out (which holds "X:" and maybe more
// components), each after a '\'. Fails for a ".." above the root.
bool addcomponents(std::string_view s, size_t root, std::string& out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isdirsep(s[i]))
      i++;
    size_t j = i;
    while (j < s.size() && !isdirsep(s[j]))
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

// The current directory's form, made when first asked for: every relative
// path starts with it. A run started in a directory that has since gone
// has none, and relative paths then have no form.
struct cwdform {
  bool asked = false;
  bool known = false;
  std::string form;
};

cwdform cwd;

const std::string* currentform() {
  if (!cwd.asked) {
    cwd.asked = true;
    std::vector<char> buf(4096);
    for (;;) {
      if (getcwd(buf.data(), buf.size())) {
        cwd.form = "C:";
        cwd.known = addcomponents(buf.data(), 2, cwd.form);
        break;
      }
      if (errno != ERANGE)
        break;
      buf.resize(buf.size() * 2);
    }
  }
  return cwd.known ? &cwd.form : nullptr;
}

}  // namespace

// Every separator comes out as '\': the form is only ever compared with
// '\' and '/' counted as one, and a single spelling lets it serve as a key.
bool hostabs(std::string_view path, std::string& out) {
  char drive = 'C';
  if (hasdrive(path)) {
    drive = path[0];
    path.remove_prefix(2);
  }
  out.clear();
  if (!path.empty() && isdirsep(path[0])) {
    out.push_back(drive);
    out.push_back(':');
  } else {
    const std::string* cwd = currentform();
    if (!cwd)
      return false;
    out.assign(*cwd);
  }
  if (!addcomponents(path, 2, out))
    return false;
  if (out.size() == 2)
    out.push_back('\\');
  return true;
}

void absreset() {
  cwd = cwdform();
}
