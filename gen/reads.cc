// Each host file the scanner reads, once for the run, with its include
// lines recognised as it is read.
//
// The cache: paths that map to one host path share one file, read the
// first time any of them is asked for, and its lines and status are kept.
// What makes it exact: a file's lines depend on its bytes alone, and the
// run reads each file at most once, so every path of it sees the same
// bytes, as the plain rule reading it each time would on a tree that does
// not change while zarn runs.
#include "gen/include.h"
#include "gen/scanner.h"

namespace {

std::string hostbuf;  // the host path being read, a buffer reused

}  // namespace

// Maps the path to its host file the first time it is asked for, and
// reads that file the first time any of its paths is.
uint32_t newfile(uint32_t p) {
  if (paths.all[p].file == nofile) {
    hostpath(paths.all[p].text, hostbuf);
    paths.all[p].file = mapfile(hostbuf);
  }
  uint32_t file = paths.all[p].file;
  if (!files.all[file].loaded) {
    std::string_view text;
    readstatus status = readhostfile(files.byhost.cstr(file), text);
    uint32_t first = uint32_t(files.lines.size());
    if (status == readstatus::ok)
      eachinclude(text, [](std::string_view name, bool quoted) {
        files.lines.push_back(includeline{nameof(name), quoted});
      });
    fileinfo& fi = files.all[file];
    fi.loaded = true;
    fi.status = status;
    fi.first = first;
    fi.count = uint32_t(files.lines.size() - first);
  }
  paths.state[p].file = int32_t(file);
  return file;
}

void failread(uint32_t p, uint32_t file) {
  if (files.all[file].status == readstatus::cantopen)
    failpath("Imposible abrir \"%.*s\"", p);
  failpath("Imposible leer \"%.*s\"", p);
}
