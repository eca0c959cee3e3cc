// The wildcard search on Windows: the directory is listed whole and zarn's
// own matching and order apply. The system's pattern matching is never
// used: it also matches the short 8.3 aliases (`*.htm` would find
// `a.html`), and its '?' and ".*" rules are not DOS's.
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/chars.h"
#include "host/fault.h"
#include "host/host.h"
#include "host/search.h"
#include "host/win32.h"

namespace {

// Normal files only: not directories, not hidden or system files. Devices
// never appear in a listing.
bool isnormal(const WIN32_FIND_DATAA& f) {
  return !(f.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

// A directory that is not there, or whose listing is refused, has no
// match; any other failure ends the run, for a listing cut short must never
// pass for a whole one. So does a directory too long for the system, as on
// POSIX.
bool nomatch(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_NO_MORE_FILES:
  case ERROR_DIRECTORY:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_INVALID_DRIVE:
  case ERROR_NOT_READY:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_NET_NAME:
  case ERROR_ACCESS_DENIED:
  case ERROR_CANT_RESOLVE_FILENAME:
    return true;
  default:
    return false;
  }
}

// A directory's normal files, listed once for the run (as the POSIX host
// keeps its listings): each name, then the name lower-cased.
struct listing {
  std::string text;
  std::vector<std::pair<size_t, size_t>> names;  // offset and length in text
};

// The listing of a directory as written, or null where nothing matches.
const listing* listdir(std::string_view dir, std::string_view pattern) {
  static std::unordered_map<std::string, std::unique_ptr<listing>> listed;
  std::string all(dir);
  auto it = listed.find(all);
  if (it != listed.end())
    return it->second.get();
  std::unique_ptr<listing>& l = listed[all];
  all.push_back('*');
  WIN32_FIND_DATAA f;
  HANDLE h = opendirfails() ? INVALID_HANDLE_VALUE
                            : FindFirstFileExA(all.c_str(), FindExInfoBasic, &f, FindExSearchNameMatch,
                                               nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = opendirfails() ? ERROR_NOT_ENOUGH_MEMORY : GetLastError();
    if (nomatch(error))
      return nullptr;
    win32failed(error, pattern);
  }
  l = std::make_unique<listing>();
  for (;;) {
    std::string_view name = f.cFileName;
    if (isnormal(f)) {
      size_t at = l->text.size();
      l->text.append(name).append(name);
      for (size_t i = at + name.size(); i < l->text.size(); i++)
        l->text[i] = lowerc(l->text[i]);
      l->names.emplace_back(at, name.size());
    }
    if (readdirfails() || !FindNextFileA(h, &f)) {
      DWORD error = readdirfails() ? ERROR_READ_FAULT : GetLastError();
      FindClose(h);
      if (error == ERROR_NO_MORE_FILES)
        break;
      win32failed(error, pattern);
    }
  }
  return l.get();
}

}  // namespace

void hostsearch(std::string_view pattern, std::vector<std::string_view>& names) {
  names.clear();
  std::string_view dir, last;
  if (!searchparts(pattern, dir, last))
    return;
  const listing* l = listdir(dir, pattern);
  if (!l)
    return;
  static std::vector<searchmatch> found;  // a buffer reused
  found.clear();
  std::string_view text = l->text;
  for (auto [at, len] : l->names)
    if (wildmatch(last, text.substr(at, len)))
      found.push_back({text.substr(at + len, len), text.substr(at, len)});
  searchorder(found, names);
}
