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

// A file's include names, gathered before any is looked up, so that the
// table's misses for all of them overlap. On bench's dense tree of 100,000
// sources, where a file has a dozen include lines: 1.76 s of user time
// against 1.86 s, the least of 8 runs each, taken in turn.
struct namebatch {
  std::string text;
  std::vector<uint32_t> ends;
  std::vector<size_t> hashes;
  std::vector<bool> quoted;
};

namebatch batch;

void addlines(std::string_view text) {
  namebatch& b = batch;
  b.text.clear();
  b.ends.clear();
  b.hashes.clear();
  b.quoted.clear();
  eachinclude(text, [](std::string_view name, bool quoted) {
    batch.text.append(name);
    batch.ends.push_back(uint32_t(batch.text.size()));
    batch.quoted.push_back(quoted);
  });
  for (size_t i = 0, at = 0; i < b.ends.size(); at = b.ends[i++]) {
    b.hashes.push_back(hashtext(std::string_view(b.text).substr(at, b.ends[i] - at)));
    fetchname(b.hashes.back());
  }
  for (size_t i = 0, at = 0; i < b.ends.size(); at = b.ends[i++]) {
    std::string_view name = std::string_view(b.text).substr(at, b.ends[i] - at);
    files.lines.push_back(includeline{nameof(name, b.hashes[i]), b.quoted[i]});
  }
}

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
      addlines(text);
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
