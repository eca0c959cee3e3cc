// Reading files, the same on every host: the bytes of the file read last
// are kept in one buffer for the run. files-posix.cc and files-win32.cc
// open and read them, and answer whether a path exists.
#include "host/files.h"

#include "host/host.h"

namespace {

filebuf lastread;

}  // namespace

std::string hostpath(std::string_view path) {
  std::string p;
  hostpath(path, p);
  return p;
}

readstatus readplain(const char* path, std::string& out) {
  readstatus r = readhost(hostpath(path).c_str(), lastread);
  out.assign(lastread.data.get(), lastread.len);
  return r;
}

readstatus readhostfile(const char* host, std::string_view& out) {
  readstatus r = readhost(host, lastread);
  if (r != readstatus::ok)
    lastread.len = 0;
  out = std::string_view(lastread.data.get(), lastread.len);
  return r;
}
