// GNU make reads zarn's rules back. Every byte but NUL and the two
// separators goes into header names, into sources found by a wildcard and
// into stems: either zarn refuses the name, or make reads back exactly the
// name zarn wrote. A "$(...)" in a name never runs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/tree.h"

namespace {

namespace fs = std::filesystem;

bool gnumake() {
  tree t;
  result r = t.runprogram("/usr/bin/env", {"make", "--version"});
  return r.status == 0 && r.out.rfind("GNU Make", 0) == 0;
}

// What make would read as syntax in a name: the bytes that zarn refuses.
// No name below has a ':' right after a leading drive letter.
bool refusedin(const std::string& piece, bool stem) {
  for (unsigned char c : piece)
    if (c < 32 || c == 127 || std::string_view(" #;=|:").find(char(c)) != std::string_view::npos ||
        (stem && c == '%'))
      return true;
  return false;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return s;
}

std::string unixform(std::string s) {
  for (char& c : s)
    if (c == '\\')
      c = '/';
  return s;
}

std::string hex(size_t id) {
  char buf[16];
  snprintf(buf, sizeof buf, "%02zx", id);
  return buf;
}

std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 33 && c < 127) {
      out += char(c);
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// One source of a run and the rule zarn must write for it, with names as
// zarn holds them (before -u and before '$' is doubled).
struct rulecase {
  std::string piece;  // the text under test, for messages
  std::vector<std::string> opts;
  std::string source;              // the argument
  std::vector<std::string> words;  // the target with its colon, then the dependencies
  bool refused;
  std::string named;  // the name the refusal gives
};

// Lays out the files for one piece (numbered id) and says what each source
// gives; a piece that cannot be placed adds nothing.
using layout =
    std::function<void(tree&, const std::string& piece, const std::string& id, std::vector<rulecase>&)>;

struct placement {
  const char* name;
  std::vector<std::string> opts;  // before the options of the cases
  layout place;
  // Pieces that make misreads there although zarn does not refuse them,
  // and whether only with -u.
  std::map<std::string, bool> misread;
};

std::string stemof(const std::string& path) {
  for (size_t i = path.size(); i > 0; i--) {
    char c = path[i - 1];
    if (c == '.')
      return path.substr(0, i - 1);
    if (c == '/' || c == '\\')
      break;
  }
  return path;
}

// A header in an -i directory whose name holds the piece, and headers whose
// own names begin with it, in the current directory and under -i inc.
void headers(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "a" + id + "/h" + piece + "h";
  t.write(dir + "/x" + id + ".h", "");
  t.write("s" + id + ".c", "#include \"x" + id + ".h\"\n");
  bool bad = refusedin(piece, false);
  std::string dep = lower(dir) + "\\x" + id + ".h";
  cases.push_back(
      {piece, {"-i", dir}, "s" + id + ".c", {"s" + id + ".obj:", "s" + id + ".c", dep}, bad, dep});

  // An include line holds anything but a newline, its closing quote, a CR
  // or a Ctrl-Z; '"' goes in brackets, which only -i inc serves.
  if (piece.find_first_of("\n\r\x1a") != std::string::npos)
    return;
  std::string own = piece + "x" + id + ".h", under = piece + "y" + id + ".h";
  bool quote = piece.find('"') != std::string::npos;
  t.write("inc/" + under, "");
  std::vector<std::string> words{"n" + id + ".obj:", "n" + id + ".c"};
  if (!quote) {
    t.write(own, "");
    words.push_back(lower(own));
  }
  words.push_back("inc\\" + lower(under));
  t.write("n" + id + ".c", (quote ? "" : "#include \"" + own + "\"\n") +
                               (quote ? "#include <" + under + ">\n" : "#include \"" + under + "\"\n"));
  cases.push_back({piece, {}, "n" + id + ".c", words, bad, words[2]});
}

// A source whose extension holds the piece, found by a wildcard in a
// directory of its own, written by -s.
void sources(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "w" + id;
  t.write(dir + "/x.c" + piece, "");
  std::string src = dir + "\\" + lower("x.c" + piece);
  cases.push_back({piece, {}, dir + "/*", {stemof(src) + ".obj:", src}, refusedin(piece, false), src});
}

// Stems holding the piece inside and at their start, found by wildcards;
// each source has one plain dependency, k.h beside it, for make to read
// back.
void stems(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  bool bad = refusedin(piece, true);
  std::string dir = "t" + id;
  t.write(dir + "/s" + piece + "s.c", "#include \"k.h\"\n");
  t.write(dir + "/k.h", "");
  std::string src = dir + "\\" + lower("s" + piece + "s.c");
  cases.push_back({piece, {}, dir + "/*.c", {stemof(src) + ".obj:", dir + "\\k.h"}, bad, src});

  // A name that begins with '.' is hidden from wildcards: it is named as
  // typed instead.
  std::string first = piece + "t" + id + ".c";
  t.write(first, "#include \"k.h\"\n");
  bool hidden = piece[0] == '.';
  std::string arg = hidden ? first : "?" + first.substr(1);
  if (piece.size() > 1 && !hidden)
    arg = "*" + first.substr(piece.size());
  std::string held = hidden ? first : lower(first);
  cases.push_back({piece, {}, arg, {stemof(held) + ".obj:", "k.h"}, bad, held});
}

// With -t %s the stem ends the target, right before its colon.
void targets(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "e" + id;
  t.write(dir + "/s" + piece + ".c", "#include \"k.h\"\n");
  t.write(dir + "/k.h", "");
  std::string src = dir + "\\" + lower("s" + piece + ".c");
  cases.push_back({piece, {}, dir + "/*.c", {stemof(src) + ":", dir + "\\k.h"}, refusedin(piece, true), src});
}

// Pieces of more than one byte: names that would run a command if make
// expanded them (the makefile below defines these variables to do so),
// and an archive member.
const char* const pieces[] = {
    "$(P)", "${P}", "$P", "$$(P)", "$(shell touch PWNED)", "$(shell${Q}touch${Q}pwned)", "(m)"};

const char* const makefile =
    "P = $(shell touch pwned)\n"
    "Q = $(shell touch pwned)\n"
    "h = $(shell touch pwned)\n"
    "s = $(shell touch pwned)\n"
    "t = $(shell touch pwned)\n"
    "x = $(shell touch pwned)\n"
    "y = $(shell touch pwned)\n"
    "include deps.mk\n"
    "Makefile deps.mk: ;\n"
    "%:: ; $(info $@\x01$+)\n";

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; std::getline(in, s, ' ');)
    if (!s.empty())
      w.push_back(s);
  return w;
}

std::string unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    out += s[i];
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '$')
      i++;
  }
  return out;
}

bool globbing(const std::string& piece) {
  return piece.find_first_of("*?[") != std::string::npos;
}

// Runs zarn over the cases, checks that it writes each rule as zarn holds
// it (lower case, '$' doubled, '/' with -u), and has make read the rules
// back; gives, for each case, whether make read its rule as written. A
// failed make reads nothing back.
std::vector<bool> readback(const tree& t, std::vector<std::string> args, const std::vector<rulecase>& cases,
                           bool unix) {
  std::vector<std::string> sources;
  std::string want;
  for (const rulecase& c : cases) {
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    sources.push_back(c.source);
    for (const std::string& w : c.words)
      want += dollared(unix ? unixform(w) : w) + " ";
    want += "\n";
  }
  args.insert(args.end(), sources.begin(), sources.end());
  result r = t.run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string out = r.out;
  for (size_t i; (i = out.find("\\\n\t")) != std::string::npos;)
    out.erase(i, 3);
  // Line by line: the whole output in one message is too long to read.
  std::istringstream gotlines(out), wantlines(want);
  for (std::string g, w; std::getline(wantlines, w);) {
    std::getline(gotlines, g);
    EXPECT_EQ(printable(g), printable(w));
    if (g != w)
      return std::vector<bool>(cases.size(), false);
  }
  std::ofstream(t.real() + "/deps.mk", std::ios::binary) << r.out;

  // make builds every target, and the catch-all rule prints each one with
  // its prerequisites.
  std::vector<std::string> makeargs{"make", "-r", "-R", "-s", "--"};
  std::vector<std::vector<std::string>> rules;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    rules.push_back(words(line));
    for (std::string& w : rules.back())
      w = unescaped(w);
    rules.back()[0].pop_back();  // the colon
    makeargs.push_back(rules.back()[0]);
  }
  result m = t.runprogram("/usr/bin/env", makeargs);
  std::map<std::string, std::vector<std::string>> got;
  std::istringstream made(m.out);
  for (std::string line; m.status == 0 && std::getline(made, line);) {
    size_t cut = line.find('\x01');
    if (cut != std::string::npos)
      got[line.substr(0, cut)] = words(line.substr(cut + 1));
  }
  std::vector<bool> ok;
  for (size_t n = 0; n < cases.size(); n++) {
    const std::vector<std::string>& rule = rules[n];
    std::vector<std::string> deps(rule.begin() + 1, rule.end());
    auto it = got.find(rule[0]);
    if (it == got.end()) {
      ok.push_back(false);
    } else if (globbing(cases[n].piece)) {
      // make may expand such a name to further files, but the name itself
      // exists and stays among them.
      bool all = true;
      for (const std::string& d : deps)
        all = all && std::find(it->second.begin(), it->second.end(), d) != it->second.end();
      ok.push_back(all);
    } else {
      ok.push_back(it->second == deps);
    }
  }
  if (m.status != 0)
    ADD_FAILURE() << "make failed: " << printable(m.err);
  return ok;
}

class ReadBack : public testing::TestWithParam<std::tuple<placement, bool>> {};

TEST_P(ReadBack, RefusedOrReadAsWritten) {
  static const bool havemake = gnumake();
  if (!havemake)
    GTEST_SKIP() << "GNU make is not installed";
  const auto& [p, unix] = GetParam();
  tree t;
  std::vector<rulecase> cases;
  for (int b = 1; b < 256; b++)
    if (b != '/' && b != '\\')
      p.place(t, std::string(1, char(b)), hex(size_t(b)), cases);
  size_t id = 256;
  for (const char* c : pieces)
    p.place(t, c, hex(id++), cases);
  t.write("clean.c", "");
  t.write("k.h", "");
  t.write("Makefile", makefile);

  std::vector<std::string> args = p.opts;
  if (unix)
    args.push_back("-u");
  std::vector<rulecase> batch, known;
  for (const rulecase& c : cases) {
    auto mis = p.misread.find(c.piece);
    if (c.refused) {
      // In a run of its own, after a rule that stays.
      SCOPED_TRACE(printable(c.piece) + " in " + printable(c.source));
      std::vector<std::string> a = args;
      a.insert(a.end(), c.opts.begin(), c.opts.end());
      a.push_back("clean.c");
      a.push_back(c.source);
      std::string clean = p.opts.empty() || p.opts[0] != "-t" ? "clean.obj: " : "clean: ";
      if (std::find(a.begin(), a.end(), "-s") != a.end())
        clean += "clean.c ";
      EXPECT_EQ(t.run(a), (result{clean + "\n", "Nombre invalido para make: \"" + c.named + "\"\n", 1}));
    } else if (mis != p.misread.end() && (unix || !mis->second)) {
      known.push_back(c);
    } else {
      batch.push_back(c);
    }
  }

  std::vector<bool> ok = readback(t, args, batch, unix);
  for (size_t n = 0; n < batch.size(); n++)
    EXPECT_TRUE(ok[n]) << "make misreads " << printable(batch[n].piece) << " in "
                       << printable(batch[n].source);
  // These may stop make: each is read alone.
  for (const rulecase& c : known) {
    testing::TestPartResultArray failures;
    bool read;
    {
      testing::ScopedFakeTestPartResultReporter quiet(&failures);
      read = readback(t, args, {c}, unix)[0];
    }
    EXPECT_FALSE(read) << "make now reads " << printable(c.piece) << " in " << printable(c.source)
                       << " back: take it off the misread list";
  }
  for (const auto& e : fs::recursive_directory_iterator(t.real()))
    EXPECT_NE(lower(e.path().filename().string()), "pwned") << "a name ran a command: " << e.path();
}

// clang-format off
const placement placements[] = {
    {"headers", {"-s", "-i", "inc"}, headers, {}},
    // A name that ends in ')' and holds a '(' is read as an archive member:
    // "w\\x.c(m)" as member m of w\\x.c. zarn does not refuse it yet.
    {"sources", {"-s"}, sources, {{"(m)", false}, {"$(P)", false}, {"$$(P)", false}, {"$(shell${Q}touch${Q}pwned)", false}}},
    {"stems", {}, stems, {}},
    // make reads "x&:" as a grouped target, expands a '*' in a target
    // (with -u, here to the source itself), and reads a target that ends
    // in ')' and holds '(' as an archive member. zarn does not refuse
    // these yet.
    {"targets", {"-t", "%s"}, targets,
     {{"&", false}, {"*", true}, {"(m)", false}, {"$(P)", false}, {"$$(P)", false},
      {"$(shell${Q}touch${Q}pwned)", false}}},
};
// clang-format on

void PrintTo(const placement& p, std::ostream* os) {
  *os << p.name;
}

std::string placementname(const testing::TestParamInfo<ReadBack::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_unix" : "");
}

INSTANTIATE_TEST_SUITE_P(E2E, ReadBack, testing::Combine(testing::ValuesIn(placements), testing::Bool()),
                         placementname);

}  // namespace
