// The wildcard search on Windows: the directory is listed whole and zarn's
// own matching and order apply. The system's pattern matching is never
// used: it also matches the short 8.3 aliases (`*.htm` would find
// `a.html`), and its '?' and ".*" rules are not DOS's.
#include <windows.h>

#include <deque>
#include <string>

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

}  // namespace

void hostsearch(std::string_view pattern, std::vector<std::string_view>& names) {
  names.clear();
  std::string_view dir, last;
  if (!searchparts(pattern, dir, last))
    return;
  std::string all(dir);
  all.push_back('*');
  WIN32_FIND_DATAA f;
  HANDLE h = opendirfails() ? INVALID_HANDLE_VALUE
                            : FindFirstFileExA(all.c_str(), FindExInfoBasic, &f, FindExSearchNameMatch,
                                               nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (nomatch(error))
      return;
    win32failed(error, pattern);
  }
  // The names found stay for the run, each with its lower-cased form.
  static std::deque<std::string> kept;
  static std::vector<searchmatch> found;
  found.clear();
  for (;;) {
    std::string_view name = f.cFileName;
    if (isnormal(f) && wildmatch(last, name)) {
      std::string& k = kept.emplace_back(name);
      k.append(name);
      for (size_t i = name.size(); i < k.size(); i++)
        k[i] = lowerc(k[i]);
      std::string_view both = k;
      found.push_back({both.substr(name.size()), both.substr(0, name.size())});
    }
    if (readdirfails() || !FindNextFileA(h, &f)) {
      DWORD error = readdirfails() ? ERROR_READ_FAULT : GetLastError();
      FindClose(h);
      if (error == ERROR_NO_MORE_FILES)
        break;
      win32failed(error, pattern);
    }
  }
  searchorder(found, names);
}
