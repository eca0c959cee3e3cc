// Reading files and testing existence on Windows. Paths go to the system
// as zarn holds them: drive letters are real drives, '\' and '/' both
// separate, and the file system matches names ignoring case; no listing is
// made to find a name.
#include <windows.h>

#include <cstring>
#include <memory>

#include "host/fault.h"
#include "host/files.h"
#include "host/host.h"
#include "host/win32.h"

namespace {

// Only disk files are read: the kind is asked of the handle as opened,
// before any byte is used, so that a console, a pipe, a serial port or any
// other device (CON, NUL, AUX, COM1, CONIN$, with any extension or
// directory) never passes for a header and never hangs the run. The size
// is a hint for the buffer and for the end (filebuf::ended).
readstatus readhandle(HANDLE h, filebuf& out) {
  if (GetFileType(h) != FILE_TYPE_DISK)
    return readstatus::cantopen;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info))
    return readstatus::cantread;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return readstatus::cantopen;
  uint64_t size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  out.len = 0;
  out.grow(size > 0 && size < (uint64_t(1) << 40) ? size_t(size) + 1 : 4096);
  for (;;) {
    size_t want = out.room();
    // One read takes at most a DWORD's worth.
    if (want > (size_t(1) << 30))
      want = size_t(1) << 30;
    DWORD n = 0;
    if (readfails() || !ReadFile(h, out.data.get() + out.len, DWORD(want), &n, nullptr)) {
      out.len = 0;
      return readstatus::cantread;
    }
    if (n == 0)
      return readstatus::ok;
    out.len += n;
    if (out.ended(size))
      return readstatus::ok;
  }
}

}  // namespace

readstatus readhost(const char* path, filebuf& out) {
  HANDLE h = openfails()
                 ? INVALID_HANDLE_VALUE
                 : CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    out.len = 0;
    return readstatus::cantopen;
  }
  readstatus r = readhandle(h, out);
  CloseHandle(h);
  if (r != readstatus::ok)
    out.len = 0;
  return r;
}

namespace {

// The answers that mean nothing is there: no such file or directory, a
// name the file system cannot hold, a drive that is not there or holds no
// medium, a share that is not there, and a refused look.
bool absent(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_DIRECTORY:
  case ERROR_INVALID_DRIVE:
  case ERROR_NOT_READY:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_NET_NAME:
  case ERROR_ACCESS_DENIED:
  case ERROR_INVALID_PARAMETER:
  case ERROR_NOT_SUPPORTED:
  case ERROR_CANT_RESOLVE_FILENAME:
    return true;
  default:
    return false;
  }
}

}  // namespace

void win32failed(DWORD error, std::string_view who) {
  if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
    hostfatal("domalloc: memoria insuficiente");
  hostfatal("Imposible leer \"%.*s\"", int(who.size()), who.data());
}

const char* syspath(std::string_view path) {
  static std::string p;
  p.assign(path);
  return p.c_str();
}

void hostpath(std::string_view path, std::string& out) {
  out.assign(path);
}

// Anything that exists, a file, a directory or a device (a device name
// exists in every directory, as Windows says). A path the system refuses
// as too long is no missing file: whether it exists cannot be known, so it
// counts as existing and its open then fails with the caller's message.
bool hostfind(std::string_view path, std::string* host) {
  const char* p = syspath(path);
  if (GetFileAttributesA(p) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (absent(error))
      return false;
    if (error != ERROR_FILENAME_EXCED_RANGE)
      win32failed(error, path);
  }
  if (host)
    host->assign(path);
  return true;
}

// Nothing is known of a directory without asking the system.
bool hostdirmissing(std::string_view, std::string_view) {
  return false;
}

// The volume and the file index. Windows resolves ".." in the text before
// it follows any link, so equal absolute forms are always one file; this
// is asked only where a path holds "..".
bool hostfileid(std::string_view path, fileid& id) {
  HANDLE h = CreateFileA(syspath(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok)
    return false;
  id = fileid{info.dwVolumeSerialNumber, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return true;
}

void hostreset() {
  absreset();
}
