// The scanner reads each file once and remembers its lookups; its rules
// must be exactly those of the plain algorithm that reads every file again
// for every source and compares each found path with every listed one.
// Both run here on generated trees and must list the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "gen/include.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "host/host.h"
#include "lib/path.h"
#include "tests/reference.h"
#include "tests/tree.h"

namespace {

// The plain algorithm, step by step. Where the run would end, fatal holds
// the message and the walk stops.
struct plainscanner {
  std::vector<std::string> deps;
  std::string fatal;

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

  bool stop(const std::string& message) {
    fatal = message;
    return false;
  }

  bool scanfile(const std::string& path, int depth) {
    if (depth > maxdepth)
      return stop("Imposible abrir \"" + path + "\"");
    std::string text;
    readstatus rs = readtext(path.c_str(), text);
    if (rs == readstatus::cantopen)
      return stop("Imposible abrir \"" + path + "\"");
    if (rs == readstatus::cantread)
      return stop("Imposible leer \"" + path + "\"");
    // Line pieces as a 200-byte fgets buffer gives them, each examined up
    // to its first NUL.
    for (size_t p = 0; p < text.size();) {
      size_t lf = text.find('\n', p);
      size_t next = std::min({lf == std::string::npos ? text.size() : lf + 1, p + piecemax, text.size()});
      std::string piece = text.substr(p, next - p).c_str();
      p = next;
      std::string_view name;
      bool quoted;
      if (!::isinclude(piece, name, quoted))
        continue;
      std::optional<std::string> f = isinclude(name, quoted);
      if (!f) {
        if (complete)
          return stop("No se encuentra " + std::string(name));
        continue;
      }
      if (listhas(*f))
        continue;
      deps.push_back(*f);
      if (!scanfile(*f, depth + 1))
        return false;
    }
    return true;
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
// per source directory, names whose directory part ("sub/") lies beside one
// source directory only, names spelled several ways, upper-case files on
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
  const std::string subhome = pick(2) ? "src1" : "src2";
  auto spell = [&](const std::string& dir, const std::string& h) {
    switch (pick(7)) {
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
    case 5:
      return (pick(2) ? "sub/" : "SUB\\") + h;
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
      // A Ctrl-Z ends the text, and a CR anywhere is dropped: the lines
      // after the one count for nothing, the other changes nothing.
      if (pick(40) == 0)
        s += "\x1a";
      s += pick(2) ? "#" : pick(2) ? "  #\t" : "\r#\r";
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
  for (const std::string& h : headers) {
    if (pick(3) != 0)
      t.write(g + "/" + subhome + "/sub/" + h, body());
    if (pick(4) == 0)
      t.write(g + "/inc2/sub/" + h, body());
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
      ASSERT_TRUE(plain.scanfile(s, 1)) << plain.fatal;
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

// The current directory's form goes with a reset too: after a run in the
// parent, "x.h" and "../b/x.h" from b/ are still one file.
TEST(CachedScanner, ResetForgetsTheCurrentDirectory) {
  tree t;
  char* old = getcwd(nullptr, 0);
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  t.write("b/a.c", inc("x.h") + inc("../b/x.h"));
  t.write("b/x.h", "");
  ASSERT_EQ(chdir(t.real().c_str()), 0);
  scanreset();
  EXPECT_EQ(cachedscan("a.c"), std::vector<std::string>{"x.h"});
  scanreset();
  ASSERT_EQ(chdir("b"), 0);
  EXPECT_EQ(cachedscan("a.c"), std::vector<std::string>{"x.h"});
  scanreset();
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

// What a whole run must give, by the plain algorithm: the rules of the
// sources scanned, until a scan or a name that make would misread ends it.
bool makesafe(std::string_view name) {
  for (size_t i = 0; i < name.size(); i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127 || strchr(" #;=|*?[()", c))
      return false;
    if (c == ':' && !(i == 1 && isalpha(static_cast<unsigned char>(name[0]))))
      return false;
  }
  return name.substr(0, 1) != "~" && name.substr(0, 2) != "-l" && name != "define" && name != "undefine" &&
         name != ".WAIT";
}

struct ruleline {
  std::string text;
  long col = 0;

  void word(const std::string& w) {
    long n = long(w.size()) + 1;
    col += n;
    if (col >= 75) {
      text += "\\\n\t";
      col = n + 8;
    }
    text += w + ' ';
  }
};

std::string targetof(const std::string& source) {
  size_t cut = source.size();
  for (size_t i = source.size(); i > 0; i--) {
    char c = source[i - 1];
    if (c == '.') {
      cut = i - 1;
      break;
    }
    if (c == '/' || c == '\\' || c == ':')
      break;
  }
  return dollared(source.substr(0, cut)) + ".obj:";
}

// A tree, the run's settings and its sources in the order given.
struct runtree {
  std::vector<std::string> sources;
  std::vector<std::string> incdirs;
  bool complete = false;
  bool withsrc = false;
};

// Scans every source of the run with both scanners in this process, up to
// the first source whose scan ends the run, and then runs the built zarn on
// the same tree: its output must be the plain algorithm's whole run.
void comparerun(const tree& t, const runtree& rt, const std::string& label) {
  scanreset();
  listclear(incpath);
  for (const std::string& d : rt.incdirs)
    listadd(incpath, d.c_str());
  complete = rt.complete;
  result want{"", "", 0};
  for (const std::string& s : rt.sources) {
    plainscanner plain;
    srcdir = dirpart(s);
    if (!plain.scanfile(s, 1)) {
      want.err = plain.fatal + "\n";
      want.status = 1;
      break;
    }
    EXPECT_EQ(cachedscan(s), plain.deps) << label << " source " << s;
    std::string refused;
    if (rt.withsrc && !makesafe(s))
      refused = s;
    for (const std::string& d : plain.deps)
      if (refused.empty() && !makesafe(d))
        refused = d;
    if (!refused.empty()) {
      want.err = "Nombre invalido para make: \"" + refused + "\"\n";
      want.status = 1;
      break;
    }
    ruleline r;
    r.word(targetof(s));
    if (rt.withsrc)
      r.word(dollared(s));
    for (const std::string& d : plain.deps)
      r.word(dollared(d));
    want.out += r.text + "\n";
  }
  complete = false;
  listclear(incpath);
  srcdir.reset();
  std::vector<std::string> args;
  if (rt.complete)
    args.push_back("-c");
  if (rt.withsrc)
    args.push_back("-s");
  for (const std::string& d : rt.incdirs) {
    args.push_back("-i");
    args.push_back(d);
  }
  args.insert(args.end(), rt.sources.begin(), rt.sources.end());
  EXPECT_EQ(t.run(args), want) << label;
}

// Trees made to break a remembered walk, under prefix g. Sources lie in
// three directories, each spelled more than one way, and come in an order
// that mixes them; headers named alike lie beside some source directories
// and not others, and so does the directory part of some of their names
// ("sub/loc0.h"). Every name has a rank and a file names only higher ranks,
// but for the lines that close a cycle (one in cycles; none when cycles is
// 0): a walk is remembered only for a file on no cycle, and cycles below
// one are listed within its walk. Some trees hold a chain
// of 190 to 205 headers, entered at random links, so that a remembered walk
// ends near the nesting bound or past it. Names reach one file through a
// linked directory's "..", or have no absolute form (a ".." above the
// root), or hold '$'. Under faults, headers beside the third directory name
// a directory, a FIFO, a file without read permission, a missing header and
// names make refuses; under complete, the headers "loc" and the directory
// "sub" are missing beside the third directory.
struct hardoptions {
  bool chain = false;
  bool faults = false;
  bool complete = false;
  size_t cycles = 0;
};

runtree generatehard(tree& t, const std::string& g, unsigned seed, hardoptions o) {
  std::mt19937 rng(seed);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  const std::vector<std::string> srcdirs = {"src1", "src2", "src3"};
  const std::vector<std::string> pool = {"p0.h", "p1.h", "p2.h", "p3.h", "p4.h",  "p5.h",
                                         "p6.h", "p7.h", "p8.h", "p9.h", "d$0.h", "${cc}.h"};
  const std::vector<std::string> linked = {"lnk/../x.h", "lnk\\..\\x.h",     "x.h",
                                           "sub/../x.h", "real/deep/../x.h", "real/x.h"};
  const std::vector<std::string> bad = {"dirh.h", "fifo.h", "locked.h", "gone.h",
                                        "a b.h",  "x#y.h",  "e=f.h",    "c;d.h"};
  size_t chainlen = o.chain ? 190 + seed * 7 % 16 : 0;
  // The ranks: sources, p0-p5, loc0, p6-p7, loc1, no form, linked, the
  // chain, p8 to the end of the pool, then the names that end the run.
  const size_t srcrank = 0, loc0rank = 7, loc1rank = 10, nfrank = 11, linkrank = 12, chainrank = 13;
  auto poolrank = [&](size_t i) { return i < 6 ? 1 + i : i < 8 ? 2 + i : chainrank + chainlen + i - 8; };
  const size_t badrank = chainrank + chainlen + pool.size();
  std::string up;
  for (char c : t.real())
    if (c == '/')
      up += "../";
  const std::string noform = up + "../../../" + t.real().substr(1) + "/" + g + "/inc/nf";
  auto line = [&](const std::string& name, bool quoted) {
    return std::string(pick(2) ? "#" : " # ") +
           (quoted ? "include \"" + name + "\"" : "include <" + name + ">") + (pick(4) ? "\n" : "\r\n");
  };
  // Half the entries near the chain's head, where the bound is reached.
  auto chainlink = [&] { return pick(2) ? pick(12) : pick(chainlen); };
  auto poolname = [&](size_t i) {
    std::string h = pool[i];
    if (pick(5) == 0)
      for (char& c : h)
        c = char(toupper(c));
    return h;
  };
  // allowed: what a body may name beyond the pool and the chain.
  enum { plainonly = 0, withnoform = 1, withbad = 2 };
  auto body = [&](size_t rank, size_t lines, int allowed) {
    std::string s;
    for (size_t n = pick(lines + 1); n > 0; n--) {
      size_t r = pick(100), to;
      std::string name;
      bool quoted = pick(3) != 0;
      if (r < 8) {
        size_t k = pick(2);
        to = k ? loc1rank : loc0rank;
        name = std::string(pick(3) ? "" : "sub/") + "loc" + std::to_string(k) + ".h";
        quoted = true;
      } else if (r < 14) {
        to = srcrank;
        name = "s" + std::to_string(pick(3)) + ".c";
        quoted = true;
      } else if (r < 26 && chainlen > 0) {
        size_t k = chainlink();
        to = chainrank + k;
        name = "k" + std::to_string(k) + ".h";
      } else if (r < 36) {
        to = linkrank;
        name = linked[pick(linked.size())];
      } else if (r < 42 && (allowed & withnoform)) {
        to = nfrank;
        name = noform + std::to_string(pick(2)) + ".h";
      } else if (r < 45 && !o.complete) {
        to = badrank;
        name = "missing" + std::to_string(pick(3)) + ".h";
      } else if (r < 65 && (allowed & withbad)) {
        to = badrank;
        name = bad[pick(bad.size())];
        quoted = true;
      } else {
        size_t i = pick(pool.size());
        to = poolrank(i);
        name = poolname(i);
      }
      if (to > rank || (o.cycles > 0 && pick(o.cycles) == 0))
        s += line(name, quoted);
    }
    return s;
  };
  const std::string inc = g + "/inc/";
  for (size_t i = 0; i < pool.size(); i++)
    if (o.complete || pick(6) != 0)
      t.write(inc + pool[i], body(poolrank(i), 4, withnoform));
  for (const std::string& d : srcdirs) {
    int allowed = withnoform | (o.faults && d == "src3" ? withbad : 0);
    for (size_t i = 0; i < pool.size(); i++)
      if (pick(4) == 0)
        t.write(g + "/" + d + "/" + pool[i], body(poolrank(i), 4, allowed));
    for (int k = 0; k < 2; k++)
      if (o.complete ? d != "src3" : pick(2) == 0)
        t.write(g + "/" + d + "/loc" + std::to_string(k) + ".h", body(k ? loc1rank : loc0rank, 3, allowed));
    if (o.complete ? d != "src3" : pick(2) == 0)
      for (int k = 0; k < 2; k++)
        t.write(g + "/" + d + "/sub/loc" + std::to_string(k) + ".h",
                body(k ? loc1rank : loc0rank, 3, allowed));
  }
  // Reached also through names without an absolute form, which are listed
  // again each time: what they include must have one, or they would loop.
  for (int k = 0; k < 2; k++)
    t.write(inc + "nf" + std::to_string(k) + ".h", body(nfrank, 3, plainonly));
  t.mkdir(inc + "real/deep");
  t.mkdir(inc + "sub");
  t.symlink("real/deep", inc + "lnk");
  t.write(inc + "x.h", body(linkrank, 3, withnoform));
  t.write(inc + "real/x.h", body(linkrank, 3, withnoform));
  for (size_t k = 0; k < chainlen; k++) {
    std::string b = pick(10) == 0 ? body(chainrank + k, 1, withnoform) : "";
    if (k + 1 < chainlen)
      b += line("k" + std::to_string(k + 1) + ".h", pick(4) != 0);
    else
      b += body(chainrank + k, 2, withnoform);
    if (pick(10) == 0)
      b += body(chainrank + k, 1, withnoform);
    t.write(inc + "k" + std::to_string(k) + ".h", b);
  }
  if (o.faults) {
    t.mkdir(inc + "dirh.h");
    EXPECT_EQ(mkfifo((t.real() + "/" + inc + "fifo.h").c_str(), 0644), 0);
    t.write(inc + "locked.h", "");
    std::filesystem::permissions(t.real() + "/" + inc + "locked.h", std::filesystem::perms::none);
    for (size_t i = 4; i < bad.size(); i++)
      t.write(inc + bad[i], body(badrank, 2, plainonly));
  }
  runtree rt;
  for (const std::string& d : srcdirs)
    for (int k = 0; k < 3; k++) {
      std::string file = g + "/" + d + "/s" + std::to_string(k) + ".c";
      std::string b = chainlen > 0 && pick(2) ? line("k" + std::to_string(pick(6)) + ".h", true) : "";
      t.write(file, b + body(srcrank, 6, withnoform));
      // One directory under several spellings: each is its own source
      // directory to the scanner, though the lookups find the same files.
      // Sources are named as zarn rebuilds them from the directory search.
      const std::string spelled[] = {g + "/" + d, g + "\\" + d, g + "/./" + d};
      rt.sources.push_back(makepath(spelled[pick(3)], "S" + std::to_string(k) + ".C"));
    }
  std::shuffle(rt.sources.begin(), rt.sources.end(), rng);
  std::vector<std::string> back(rt.sources.rbegin(), rt.sources.rend());
  rt.sources.insert(rt.sources.end(), back.begin(), back.end());
  rt.incdirs = {g + "/inc"};
  rt.complete = o.complete;
  rt.withsrc = pick(2) == 0;
  return rt;
}

TEST(CachedScanner, RunsAsThePlainAlgorithmOnTreesMadeToBreakIt) {
  tree t;
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(t.real().c_str()), 0);
  std::vector<runtree> trees;
  std::vector<std::string> labels;
  for (unsigned seed = 1; seed <= 60; seed++) {
    const size_t cycles[] = {0, 20, 1};
    hardoptions o{seed % 3 != 0, seed % 4 == 1, seed % 5 == 2, cycles[seed / 3 % 3]};
    labels.push_back("seed " + std::to_string(seed) +
                     (o.chain ? " chain " + std::to_string(190 + seed * 7 % 16) : "") +
                     (o.faults ? " faults" : "") + (o.complete ? " complete" : "") + " cycles " +
                     std::to_string(o.cycles));
    trees.push_back(generatehard(t, "h" + std::to_string(seed), seed, o));
  }
  for (size_t i = 0; i < trees.size(); i++)
    comparerun(t, trees[i], labels[i]);
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

// Small trees where a remembered walk meets what ends the run or what
// differs by source directory, each entered below the source so that the
// walk is used: a header that is a directory or a FIFO, a header missing
// beside one source directory only (with and without -c), cycles below a
// remembered walk, a header that includes itself by another path, and a chain whose remembered part ends one
// short of the bound, at it, and past it.
struct fixture {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  runtree run;
};

std::vector<fixture> fixtures() {
  std::vector<fixture> f;
  const std::vector<std::string> alternate = {"src1/a.c", "src2/b.c", "src1/c.c", "src2/d.c"};
  auto sources = [](const std::string& body) {
    std::vector<std::pair<std::string, std::string>> s;
    for (const char* n : {"src1/a.c", "src2/b.c", "src1/c.c", "src2/d.c"})
      s.emplace_back(n, body);
    return s;
  };
  for (const char* bad : {"dir", "fifo"}) {
    fixture x{bad, sources(inc("w.h")), {alternate, {"inc"}}};
    x.files.insert(x.files.end(),
                   {{"inc/w.h", inc("h.h")}, {"inc/h.h", inc("ok.h") + inc("bad.h")}, {"inc/ok.h", ""}});
    f.push_back(x);
  }
  for (bool c : {false, true}) {
    fixture x{c ? "loc_beside_one_directory_complete" : "loc_beside_one_directory",
              sources(inc("w.h") + inc("h.h")),
              {alternate, {"inc"}, c}};
    x.files.insert(x.files.end(), {{"inc/w.h", inc("h.h")},
                                   {"inc/h.h", inc("loc.h") + inc("z.h")},
                                   {"src1/loc.h", inc("deep.h")},
                                   {"inc/deep.h", ""},
                                   {"inc/z.h", ""}});
    f.push_back(x);
  }
  {
    fixture x{"loc_beside_one_directory_and_in_inc", sources(inc("w.h") + inc("h.h")), {alternate, {"inc"}}};
    x.files.insert(x.files.end(), {{"inc/w.h", inc("h.h")},
                                   {"inc/h.h", inc("loc.h") + inc("z.h")},
                                   {"src1/loc.h", inc("deep.h")},
                                   {"inc/loc.h", inc("z.h")},
                                   {"inc/deep.h", ""},
                                   {"inc/z.h", ""}});
    f.push_back(x);
  }
  // A cycle below a header that is on none: w.h's walk holds the cycle's
  // files as they are first met from it, and the sources enter the cycle
  // at both of its files too, before and after w.h.
  {
    fixture x{"cycle_below", {}, {alternate, {"inc"}}};
    x.files = {{"src1/a.c", inc("w.h") + inc("c2.h")},
               {"src2/b.c", inc("c2.h") + inc("w.h")},
               {"src1/c.c", inc("c1.h") + inc("w.h")},
               {"src2/d.c", inc("w.h") + inc("z.h")},
               {"inc/w.h", inc("c1.h") + inc("z.h")},
               {"inc/c1.h", inc("c2.h") + inc("y.h")},
               {"inc/c2.h", inc("c1.h") + inc("z.h")},
               {"inc/y.h", ""},
               {"inc/z.h", inc("y.h")}};
    f.push_back(x);
  }
  // x.h is on no cycle, but another path of the same file, sub/../x.h, is
  // met below it, and that file is on one (through r.h): x.h's walk must
  // leave it out, or p.h goes with it.
  {
    fixture x{"same_file_below", sources(inc("w.h")), {alternate, {"inc"}}};
    x.files.insert(x.files.end(), {{"inc/w.h", inc("x.h")},
                                   {"inc/x.h", inc("r.h") + inc("p.h")},
                                   {"inc/r.h", inc("sub/../x.h")},
                                   {"inc/p.h", ""},
                                   {"inc/sub/e.h", ""}});
    f.push_back(x);
  }
  // real/x.h includes itself through another class of path, lnk/../x.h
  // (lnk is real/deep): on a cycle of its own, though no other file is.
  {
    fixture x{"self_through_a_link", sources(inc("w.h")), {alternate, {"inc"}}};
    x.files.insert(x.files.end(), {{"inc/w.h", inc("real/x.h") + inc("z.h")},
                                   {"inc/real/x.h", inc("lnk/../x.h") + inc("z.h")},
                                   {"inc/real/deep/e.h", ""},
                                   {"inc/z.h", ""}});
    f.push_back(x);
  }
  // k100 to k198 make a walk of height 98; a.c remembers it at depth 2, and
  // b.c enters it again below m links of its own.
  for (int m : {99, 100, 101}) {
    fixture x{"", {{"a.c", inc("k100.h")}, {"b.c", inc("j1.h")}}, {{"a.c", "b.c", "a.c"}, {}}};
    for (int k = 100; k < 198; k++)
      x.files.emplace_back("k" + std::to_string(k) + ".h", inc("k" + std::to_string(k + 1) + ".h"));
    x.files.emplace_back("k198.h", "");
    for (int j = 1; j < m; j++)
      x.files.emplace_back("j" + std::to_string(j) + ".h", inc("j" + std::to_string(j + 1) + ".h"));
    x.files.emplace_back("j" + std::to_string(m) + ".h", inc("k100.h"));
    x.name = m == 99 ? "bound_one_short" : m == 100 ? "bound_reached" : "bound_passed";
    f.push_back(x);
  }
  return f;
}

TEST(CachedScanner, RunsAsThePlainAlgorithmOnSmallTrees) {
  for (const fixture& x : fixtures()) {
    tree t;
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(t.real().c_str()), 0);
    for (const auto& [path, content] : x.files)
      t.write(path, content);
    if (std::string(x.name) == "dir")
      t.mkdir("inc/bad.h");
    if (std::string(x.name) == "self_through_a_link")
      t.symlink("real/deep", "inc/lnk");
    if (std::string(x.name) == "fifo") {
      ASSERT_EQ(mkfifo((t.real() + "/inc/bad.h").c_str(), 0644), 0);
    }
    runtree rt = x.run;
    for (std::string& s : rt.sources)
      s = makepath(dirpart(s), s.substr(s.find_last_of('/') + 1));
    comparerun(t, rt, x.name);
    ASSERT_EQ(chdir(old), 0);
    free(old);
  }
}

}  // namespace
