// What the absolute forms of both hosts share: whether a path holds a ".."
// component, which on POSIX asks for the host files to be compared.
#include "base/chars.h"
#include "host/host.h"

bool hasparent(std::string_view path) {
  if (path.find("..") == std::string_view::npos)
    return false;
  if (hasdrive(path))
    path.remove_prefix(2);
  size_t i = 0;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && !isdirsep(path[j]))
      j++;
    if (j - i == 2 && path[i] == '.' && path[i + 1] == '.')
      return true;
    i = j + 1;
  }
  return false;
}
