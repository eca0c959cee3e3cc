// The scanner reads each file once and remembers its lookups; its rules
// must be exactly those of the plain algorithm that reads every file again
// for every source and compares each found path with every listed one.
// Both run here on generated trees and must list the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "gen/include.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "host/host.h"
#include "lib/path.h"
#include "tests/tree.h"

namespace {

// The plain algorithm, step by step.
struct plainscanner {
  std::vector<std::string> deps;

  bool listhas(const std::string& path) const {
    for (const std::string& d : deps)
      if (samefile(d, path))
        return true;
    return false;
  }

  std::optional<std::string> isinclude(std::string_view name, bool quoted) const {
    if (quoted) {
      std::string p = makepath(srcdir, name);
      if (hostexists(p.c_str()))
        return p;
    }
    for (strnode* d = incpath.head; d; d = d->next) {
      std::string p = makepath(std::string(d->text), name);
      if (hostexists(p.c_str()))
        return p;
    }
    return std::nullopt;
  }

  void scanfile(const std::string& path, int depth) {
    ASSERT_LE(depth, maxdepth) << path;
    std::string text;
    ASSERT_EQ(readtext(path.c_str(), text), readstatus::ok) << path;
    // Line pieces as a 200-byte fgets buffer gives them, each examined up
    // to its first NUL.
    std::vector<std::string> found;
    for (size_t p = 0; p < text.size();) {
      size_t lf = text.find('\n', p);
      size_t next = std::min({lf == std::string::npos ? text.size() : lf + 1, p + piecemax, text.size()});
      std::string piece = text.substr(p, next - p).c_str();
      std::string_view name;
      bool quoted;
      if (::isinclude(piece, name, quoted))
        if (auto f = isinclude(name, quoted))
          found.push_back(*f);
      p = next;
    }
    // Lookups do not depend on what has been listed, so finding them all
    // first and following them after is the same walk.
    for (const std::string& f : found) {
      if (listhas(f))
        continue;
      deps.push_back(f);
      scanfile(f, depth + 1);
    }
  }
};

std::vector<std::string> cachedscan(const std::string& source) {
  srcdir = dirpart(source);
  scanfile(source.c_str());
  std::vector<std::string> r;
  for (uint32_t d : deps)
    r.emplace_back(pathtext(d));
  deps.clear();
  return r;
}

// A tree under prefix g: sources in two directories, headers in two include
// directories and beside the sources, with names that resolve differently
// per source directory, names spelled several ways, upper-case files on
// disk, CR LF, cycles and names that are found nowhere.
struct gentree {
  std::vector<std::string> sources;
  std::vector<std::string> incdirs;
};

gentree generate(tree& t, const std::string& g, unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  const std::vector<std::string> headers = {"a.h", "b.h", "c.h", "d.h", "e.h", "f.h", "g.h", "h.h"};
  const std::vector<std::string> dirs = {"inc1", "inc2", "src1", "src2"};
  auto spell = [&](const std::string& dir, const std::string& h) {
    switch (pick(6)) {
    case 0:
      return h;
    case 1:
      return dir + "/" + h;
    case 2:
      return dir + "\\" + h;
    case 3:
      return dir + "/../" + dir + "/" + h;
    case 4: {
      std::string u = h;
      for (char& c : u)
        c = char(toupper(c));
      return u;
    }
    default:
      return std::string("nowhere_") + h;
    }
  };
  auto body = [&]() {
    std::string s;
    size_t n = pick(5);
    for (size_t i = 0; i < n; i++) {
      const std::string& h = headers[pick(headers.size())];
      const std::string& d = dirs[pick(dirs.size())];
      std::string name = spell(g + "/" + d, h);
      bool quoted = pick(3) != 0;
      // Now and then a line that runs into the next piece, so that a
      // directive may begin one, and lines with '#' that are not includes.
      if (pick(6) == 0)
        s += std::string(piecemax - 3 - pick(6), pick(2) ? ' ' : 'x');
      if (pick(8) == 0)
        s += "# define X 1 /* # */ #";
      if (pick(10) == 0)
        s += std::string("\0", 1);
      s += pick(2) ? "#" : "  #\t";
      s += quoted ? "include \"" + name + "\"" : "include <" + name + ">";
      s += pick(4) == 0 ? "\r\n" : "\n";
      if (pick(5) == 0)
        s += "int x; # \n";
    }
    return s;
  };
  for (const std::string& d : dirs)
    for (const std::string& h : headers)
      if (pick(3) != 0) {
        std::string file = h;
        if (pick(3) == 0)
          for (char& c : file)
            c = char(toupper(c));
        t.write(g + "/" + d + "/" + file, body());
      }
  gentree r;
  for (const char* d : {"src1", "src2"})
    for (int i = 0; i < 4; i++) {
      std::string name = g + "\\" + d + "\\s" + std::to_string(i) + ".c";
      std::string file =
          g + "/" + d + "/" + (i % 2 ? "S" + std::to_string(i) + ".C" : "s" + std::to_string(i) + ".c");
      t.write(file, body());
      r.sources.push_back(name);
    }
  r.incdirs = {g + "\\inc1", g + "/inc2"};
  return r;
}

TEST(CachedScanner, ListsWhatThePlainAlgorithmLists) {
  tree t;
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(t.real().c_str()), 0);
  size_t listed = 0;
  std::vector<gentree> trees;
  for (unsigned seed = 1; seed <= 40; seed++)
    trees.push_back(generate(t, "g" + std::to_string(seed), seed));
  for (unsigned seed = 1; seed <= 40; seed++) {
    const gentree& gt = trees[seed - 1];
    scanreset();
    listclear(incpath);
    for (const std::string& d : gt.incdirs)
      listadd(incpath, d.c_str());
    // Each source twice, and in both directory orders, so that remembered
    // lookups are reused across sources in other directories.
    std::vector<std::string> order = gt.sources;
    order.insert(order.end(), gt.sources.rbegin(), gt.sources.rend());
    for (const std::string& s : order) {
      plainscanner plain;
      srcdir = dirpart(s);
      plain.scanfile(s, 1);
      ASSERT_EQ(cachedscan(s), plain.deps) << "seed " << seed << " source " << s;
      listed += plain.deps.size();
    }
  }
  listclear(incpath);
  srcdir.reset();
  EXPECT_GT(listed, 300u);  // the trees do reach their headers
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

// After scanreset the scanner reads the files and lists the directories
// again: a rewritten source and a header made since are seen.
TEST(CachedScanner, ResetForgetsFilesAndListings) {
  tree t;
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(t.real().c_str()), 0);
  scanreset();
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  EXPECT_EQ(cachedscan("a.c"), std::vector<std::string>{"x.h"});
  t.write("a.c", inc("X.H") + inc("Y.H"));
  t.write("y.h", "");
  EXPECT_EQ(cachedscan("a.c"), std::vector<std::string>{"x.h"});
  scanreset();
  EXPECT_EQ(cachedscan("a.c"), (std::vector<std::string>{"x.h", "y.h"}));
  scanreset();
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

}  // namespace
