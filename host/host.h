// The platform layer: the only code that touches files, directories,
// standard output and error, and the process. zarn's paths are DOS-style
// texts; a function here that takes a zarn path maps it to the host before
// it asks the system. hostabs and hasparent work on the text alone,
// readhostfile takes a host path already mapped, and wildmatch a name.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Process and output.
void hostinit();
// Room for n bytes of standard output, written when the buffer is full or
// flushed. The buffer is run-wide, like the stream it stands for.
extern char* outnext;
extern char* outend;
char* outgrow(size_t n);
inline char* outspace(size_t n) {
  if (size_t(outend - outnext) < n)
    return outgrow(n);
  char* p = outnext;
  outnext += n;
  return p;
}
// Room for at most n bytes, of which the caller writes as many as it needs
// and hands back the end with outcommit.
inline char* outreserve(size_t n) {
  if (size_t(outend - outnext) < n) {
    char* p = outgrow(n);
    outnext = p;
  }
  return outnext;
}
inline void outcommit(char* end) {
  outnext = end;
}
void outwrite(std::string_view s);
bool outflush();
void outfinish();
// What has been written and not yet flushed, and a way to drop it (tests).
std::string_view outpending();
void outdiscard();
[[noreturn]] void hostfail(const char* fmt, va_list ap);
[[noreturn]] void hostfatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void hostexit(int status);

// Files. Only a regular file is read: its kind is asked of the file as
// opened, whatever a listing said of it, and anything else cannot be
// opened. A file is read whole, to the end the host reports: readplain
// gives a response file's bytes.
enum class readstatus { ok, cantopen, cantread };
readstatus readplain(const char* path, std::string& out);
// The bytes of a host file as they are, valid until the next read. DOS
// text mode would end them at the first Ctrl-Z and drop every CR; the
// include scanner does that itself, only on the lines where it matters
// (gen/include.h).
readstatus readhostfile(const char* host, std::string_view& out);
// Yes when the mapping of a directory text (ending in a separator) already
// shows that nothing is there, with no system call of its own: then no
// path below it can exist. who is the path named if a listing fails.
bool hostdirmissing(std::string_view dir, std::string_view who);
// Yes when anything exists at the path, links followed, and for a path too
// long for the host (ENAMETOOLONG), whose open then fails; with host, also
// the host's path for it (hostpath gives the same).
bool hostfind(std::string_view path, std::string* host);
std::string hostpath(std::string_view path);
void hostpath(std::string_view path, std::string& out);
// The host's identity of the file at a path, links followed.
struct fileid {
  uint64_t dev;
  uint64_t ino;
  bool operator==(const fileid&) const = default;
};
bool hostfileid(std::string_view path, fileid& id);
// Forgets every mapping, directory listing and the current directory's
// form: the next path is mapped as in a new run (tests).
void hostreset();

// Directory search for wildcard sources: the names of the normal files
// that match, in order of their lower-cased names. The names stay valid
// for the run.
void hostsearch(std::string_view pattern, std::vector<std::string_view>& names);
bool wildmatch(std::string_view pattern, std::string_view name);

// Absolute form of a path, for telling whether two paths name one file.
// Where a path holds a ".." component, equal forms are one file only when
// the host files are one too: ".." is resolved from where a linked
// directory points.
bool hostabs(std::string_view path, std::string& out);
// Forgets the current directory's form (hostreset).
void absreset();
bool hasparent(std::string_view path);
