// What the parts of the include scanner share: the run's tables of paths,
// files and include lines, and the source being scanned. Each part keeps
// one cache of its own, in a file of its own:
//
//   paths.cc    the paths met, their host files, and which of them name
//               one file (classes);
//   lookup.cc   include names and their lookups per source directory;
//   reads.cc    each host file read once, with its include lines;
//   walk.cc     the walks remembered per file and source directory;
//   scan.cc     the walk itself, which asks the others.
//
// Everything here lives for the run; scanreset forgets it all at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/strindex.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "host/host.h"

// A path's class not worked out yet (pathstate::same), no source
// directory asked yet, and a path not mapped to its host file yet.
constexpr int32_t notclassed = -2;
constexpr uint32_t nodir = UINT32_MAX;
constexpr uint32_t nofile = UINT32_MAX;

// A path as met, and the host file it names once it is mapped.
struct found {
  std::string_view text;   // in pathtable::bytext
  uint32_t file = nofile;  // its host file
};

// What the walks ask of a path, kept apart from the texts so that on a
// large tree these fit the caches.
struct pathstate {
  int32_t same = notclassed;  // its class (paths.cc), -1 when it can be compared with none
  int32_t file = -1;          // index in files, once read
};

// Every path met, for the run.
struct pathtable {
  std::vector<found> all;
  std::vector<pathstate> state;  // by path, as all
  strindex bytext;
};

// A file's walk for the stay in a source directory it was last asked in
// (scanstate::visit), and its remembered walks, chained by walk::next:
// walk.cc's, kept with the file so that the walk finds them in the line it
// loads for the file anyway.
struct filewalks {
  uint32_t visit = nodir;
  uint32_t walk = 0;
  uint32_t variants = 0;
};

// A host file, by its host path, once a path is mapped to it; it is read
// when first asked for.
struct fileinfo {
  bool loaded = false;
  readstatus status = readstatus::ok;
  uint32_t first = 0;  // its include lines in files.lines
  uint32_t count = 0;
  filewalks walks;
};

// An include line: its name (lookup.cc) and its form.
struct includeline {
  uint32_t name;
  bool quoted;
};

// Every distinct host file read, with its include lines, for the run.
struct filetable {
  std::vector<fileinfo> all;
  std::vector<includeline> lines;
  strindex byhost;
};

// The source being scanned: its number, counted from 1, and its directory
// (lookup.cc). Sources mostly come grouped by directory, and then what is
// worked out for one directory is never asked for again once the next one
// starts. Only after a directory has come back (revisits) are lookups and
// walks kept per directory.
struct scanstate {
  uint32_t epoch = 0;  // counts the resets
  uint32_t source = 0;
  uint32_t dir = 0;
  uint32_t visit = 0;  // counts the changes of directory
  bool revisits = false;
};

extern pathtable paths;
extern filetable files;
extern scanstate current;

[[noreturn]] void failpath(const char* fmt, uint32_t p);
uint32_t intern(std::string_view text);

// paths.cc: the class of a path, worked out when first asked for. A class
// is listed by a source when listedin[class] is that source's number.
int32_t newsame(uint32_t p);
inline int32_t sameof(uint32_t p) {
  int32_t same = paths.state[p].same;
  return same != notclassed ? same : newsame(p);
}
extern std::vector<uint32_t> listedin;
void resetclasses();

// lookup.cc: the path an include line leads to from the current source
// directory, or -1; resolve also ends the run under -c when there is none.
int32_t target(uint32_t line);
[[noreturn]] void notfound(uint32_t line);
// The path the line leads to when that is known already, else -1; it asks
// nothing of the host.
int32_t knowntarget(uint32_t line);
inline int32_t resolve(uint32_t line) {
  int32_t f = target(line);
  if (f < 0 && complete)
    notfound(line);
  return f;
}
uint32_t nameof(std::string_view text, size_t hash);
void fetchname(size_t hash);
// Makes the directory of the next source the current one.
void enterdir(const std::optional<std::string>& dir);
void resetlookups();

// paths.cc: the host file of a host path.
uint32_t mapfile(const std::string& host);
// reads.cc: the host file of a path, read once; load also ends the run
// when it cannot be opened or read.
uint32_t newfile(uint32_t p);
inline uint32_t fileof(uint32_t p) {
  int32_t file = paths.state[p].file;
  return file >= 0 ? uint32_t(file) : newfile(p);
}
[[noreturn]] void failread(uint32_t p, uint32_t file);
inline uint32_t load(uint32_t p) {
  uint32_t file = fileof(p);
  if (files.all[file].status != readstatus::ok)
    failread(p, file);
  return file;
}

// walk.cc: the remembered walk of a file for the current source
// directory, and listing one for the current source.
struct walk {
  uint32_t first = 0;
  uint32_t count = 0;
  int height = 0;  // how deep the files it reaches nest below it
  bool exact = false;
  uint32_t cls = 0;     // the class of the file's path it was made for
  size_t keyfirst = 0;  // what it was made from, in walktable::keys
  uint32_t next = 0;    // the file's next remembered walk
};
const walk& walkof(uint32_t file, uint32_t cls);
void listwalk(const walk& w);
void fetchwalks(uint32_t first, uint32_t end);
void resetwalks();
