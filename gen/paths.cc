// The paths the scanner meets, each kept once under an index, the host
// file each names, and which of them name one file.
//
// The cache: every path gets a class when first compared, and paths of
// one class are one file. Paths without ".." that share an absolute form
// are one file; where ".." is involved the host files decide, since the
// host resolves ".." from where a linked directory points. A path without
// an absolute form (a ".." above the root) gets no class and is compared
// with none. What makes it exact: a class is given by the form and, where
// ".." is involved, the host file, both fixed for the run; a path keeps
// its class for the run. The plain rule it answers for is comparing the
// path with every path listed (the reference scanner of tests/unit_scan.cc
// does just that).
#include "gen/scanner.h"

#include "lib/alloc.h"

pathtable paths;
filetable files;
std::vector<uint32_t> listedin;

namespace {

// The paths of one absolute form.
struct formgroup {
  int32_t plain = -1;  // the class of its paths without ".."
  uint32_t plainpath = 0;
  bool plainidknown = false;
  std::vector<std::pair<fileid, int32_t>> byid;
};

struct classtable {
  std::string form;  // the absolute form being classed, a buffer reused
  strindex formbytext;
  std::vector<formgroup> forms;  // by formbytext index
};

classtable classes;

int32_t newclass() {
  listedin.push_back(0);
  return int32_t(listedin.size() - 1);
}

int32_t classbyid(formgroup& g, const fileid& id) {
  for (const auto& [i, c] : g.byid)
    if (i == id)
      return c;
  return -1;
}

// The class of a path: paths share one when they name one file.
int32_t classof(uint32_t p, formgroup& g) {
  bool parent = hasparent(paths.all[p].text);
  if (!parent && (g.plain >= 0 || g.byid.empty())) {
    if (g.plain < 0) {
      g.plain = newclass();
      g.plainpath = p;
    }
    return g.plain;
  }
  if (g.plain >= 0 && !g.plainidknown) {
    g.plainidknown = true;
    fileid id;
    if (hostfileid(paths.all[g.plainpath].text, id))
      g.byid.emplace_back(id, g.plain);
  }
  fileid id;
  int32_t c;
  if (hostfileid(paths.all[p].text, id)) {
    c = classbyid(g, id);
    if (c < 0) {
      c = newclass();
      g.byid.emplace_back(id, c);
    }
  } else if (parent) {
    return -1;
  } else {
    c = newclass();
  }
  if (!parent) {
    g.plain = c;
    g.plainpath = p;
    g.plainidknown = true;
  }
  return c;
}

}  // namespace

[[noreturn]] void failpath(const char* fmt, uint32_t p) {
  fatal(fmt, int(paths.all[p].text.size()), paths.all[p].text.data());
}

uint32_t intern(std::string_view text) {
  auto [id, fresh] = paths.bytext.add(text);
  if (fresh) {
    paths.all.emplace_back().text = paths.bytext.text(id);
    paths.state.emplace_back();
  }
  return id;
}

// The host file of a host path: paths that map to one host path share it.
uint32_t mapfile(const std::string& host) {
  auto [file, fresh] = files.byhost.add(host);
  if (fresh)
    files.all.emplace_back();
  return file;
}

// Only a file found through an include line is ever compared, so a source
// that no header includes never needs its absolute form.
int32_t newsame(uint32_t p) {
  paths.state[p].same = -1;
  if (hostabs(paths.all[p].text, classes.form)) {
    auto [g, fresh] = classes.formbytext.add(classes.form);
    if (fresh)
      classes.forms.emplace_back();
    int32_t c = classof(p, classes.forms[g]);
    paths.state[p].same = c;
  }
  return paths.state[p].same;
}

void resetclasses() {
  paths = pathtable();
  listedin.clear();
  classes = classtable();
}

uint32_t internpath(std::string_view text) {
  return intern(text);
}

size_t pathcount() {
  return paths.all.size();
}

std::string_view pathtext(uint32_t path) {
  return paths.all[path].text;
}
