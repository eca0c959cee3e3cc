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

// What make would read as syntax, a wildcard or an archive member in a
// name: the bytes that zarn refuses anywhere. No name below has a ':'
// right after a leading drive letter.
bool refusedin(const std::string& piece, bool stem) {
  for (unsigned char c : piece)
    if (c < 32 || c == 127 || std::string_view(" #;=|:*?[()").find(char(c)) != std::string_view::npos ||
        (stem && c == '%'))
      return true;
  return false;
}

bool makeword(const std::string& w) {
  return w == "define" || w == "undefine" || w == ".WAIT";
}

// A dependency or the source under -s, as zarn holds it: a home directory,
// a library, or a directive to make.
bool refuseddep(const std::string& name) {
  return refusedin(name, false) || name.rfind('~', 0) == 0 || name.rfind("-l", 0) == 0 || makeword(name);
}

// A target that a stem starts and the template's text "after" ends.
bool refusedtarget(const std::string& stem, const std::string& after, bool unix) {
  std::string target = stem + after;
  bool special = target.size() > 1 && target[0] == '.' &&
                 target.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", 1) == std::string::npos;
  bool ends = after.empty() && !stem.empty() && (stem.back() == '&' || (stem.back() == '\\' && !unix));
  return refusedin(stem, true) || target.rfind('~', 0) == 0 || target.rfind("-l", 0) == 0 ||
         makeword(target) || special || ends;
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

// The case for a rule whose target is refused or not, then its other words
// as dependencies, in the order zarn checks them: the first refused is the
// one named, and a refused target names its source.
rulecase judged(const std::string& piece, std::vector<std::string> opts, const std::string& arg,
                std::vector<std::string> words, bool badtarget, const std::string& source) {
  if (badtarget)
    return {piece, std::move(opts), arg, std::move(words), true, source};
  for (size_t i = 1; i < words.size(); i++)
    if (refuseddep(words[i]))
      return {piece, std::move(opts), arg, words, true, words[i]};
  return {piece, std::move(opts), arg, std::move(words), false, ""};
}

// A header in an -i directory whose name holds the piece, and headers whose
// own names begin with it, in the current directory and under -i inc.
void headers(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "a" + id + "/h" + piece + "h";
  t.write(dir + "/x" + id + ".h", "");
  t.write("s" + id + ".c", "#include \"x" + id + ".h\"\n");
  std::string dep = lower(dir) + "\\x" + id + ".h";
  cases.push_back(
      judged(piece, {"-i", dir}, "s" + id + ".c", {"s" + id + ".obj:", "s" + id + ".c", dep}, false, ""));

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
  cases.push_back(judged(piece, {}, "n" + id + ".c", words, false, ""));
}

// A source whose extension holds the piece, found by a wildcard in a
// directory of its own, written by -s.
void sources(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "w" + id;
  t.write(dir + "/x.c" + piece, "");
  std::string src = dir + "\\" + lower("x.c" + piece);
  cases.push_back(judged(piece, {}, dir + "/*", {stemof(src) + ".obj:", src}, false, ""));
}

// Stems holding the piece inside and at their start, found by wildcards;
// each source has one plain dependency, k.h beside it, for make to read
// back.
void stems(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "t" + id;
  t.write(dir + "/s" + piece + "s.c", "#include \"k.h\"\n");
  t.write(dir + "/k.h", "");
  std::string src = dir + "\\" + lower("s" + piece + "s.c");
  cases.push_back(judged(piece, {}, dir + "/*.c", {stemof(src) + ".obj:", dir + "\\k.h"},
                         refusedtarget(stemof(src), ".obj", false), src));

  // A name that begins with '.' is hidden from wildcards: it is named as
  // typed instead.
  std::string first = piece + "t" + id + ".c";
  t.write(first, "#include \"k.h\"\n");
  bool hidden = piece[0] == '.';
  std::string arg = hidden ? first : "?" + first.substr(1);
  if (piece.size() > 1 && !hidden)
    arg = "*" + first.substr(piece.size());
  std::string held = hidden ? first : lower(first);
  cases.push_back(judged(piece, {}, arg, {stemof(held) + ".obj:", "k.h"},
                         refusedtarget(stemof(held), ".obj", false), held));
}

// With -t %s the stem ends the target, right before its colon.
void targets(tree& t, const std::string& piece, const std::string& id, std::vector<rulecase>& cases) {
  std::string dir = "e" + id;
  t.write(dir + "/s" + piece + ".c", "#include \"k.h\"\n");
  t.write(dir + "/k.h", "");
  std::string src = dir + "\\" + lower("s" + piece + ".c");
  cases.push_back(judged(piece, {}, dir + "/*.c", {stemof(src) + ":", dir + "\\k.h"},
                         refusedtarget(stemof(src), "", false), src));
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

// The name of the -a line that every run below writes, so that make also
// reads the targets back as the dependencies of one rule.
const std::string allline = "zarnall";

// Runs zarn over the cases, checks that it writes each rule as zarn holds
// it (lower case, '$' doubled, '/' with -u), and has make read the rules
// back; gives, for each case, whether make read its rule, and the -a line
// its target, as written. A failed make reads nothing back.
std::vector<bool> readback(const tree& t, std::vector<std::string> args, const std::vector<rulecase>& cases,
                           bool unix) {
  std::vector<std::string> sources;
  std::string want, all = allline + ": ";
  for (const rulecase& c : cases) {
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    sources.push_back(c.source);
    for (const std::string& w : c.words)
      want += dollared(unix ? unixform(w) : w) + " ";
    want += "\n";
    std::string target = c.words[0].substr(0, c.words[0].size() - 1);
    all += dollared(unix ? unixform(target) : target) + " ";
  }
  want += all + "\n";
  args.insert(args.end(), {"-a", allline});
  args.insert(args.end(), sources.begin(), sources.end());
  result r = t.run(args);
  EXPECT_EQ(r.status, 0) << printable(r.err);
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
  auto readas = [&](const std::string& target, const std::string& dep, size_t n) {
    auto it = got.find(target);
    return it != got.end() && n < it->second.size() && it->second[n] == dep;
  };
  const std::vector<std::string>& alldeps = rules.back();
  bool wholeall = got.count(allline) && got[allline].size() + 1 == alldeps.size();
  std::vector<bool> ok;
  for (size_t n = 0; n < cases.size(); n++) {
    const std::vector<std::string>& rule = rules[n];
    auto it = got.find(rule[0]);
    bool same = it != got.end() && it->second == std::vector<std::string>(rule.begin() + 1, rule.end());
    ok.push_back(same && wholeall && readas(allline, rule[0], n));
  }
  if (m.status != 0)
    ADD_FAILURE() << "make failed: " << printable(m.err);
  return ok;
}

// Checks that zarn refuses the case in a run of its own, after the rule of
// clean.c, which stays.
void refused(const tree& t, std::vector<std::string> args, const rulecase& c) {
  SCOPED_TRACE(printable(c.piece) + " in " + printable(c.source));
  args.insert(args.end(), c.opts.begin(), c.opts.end());
  std::string clean = "clean.obj";
  for (size_t i = 0; i + 1 < args.size(); i++)
    if (args[i] == "-t")
      clean = std::string(args[i + 1]).replace(args[i + 1].find("%s"), 2, "clean");
  if (std::find(args.begin(), args.end(), "-u") != args.end())
    clean = unixform(clean);
  clean += ": ";
  if (std::find(args.begin(), args.end(), "-s") != args.end())
    clean += "clean.c ";
  args.push_back("clean.c");
  args.push_back(c.source);
  std::string shown = c.named;  // as a message shows it
  for (char& b : shown)
    b = (b > 0 && b < 32) || b == 127 ? '?' : b;
  EXPECT_EQ(t.run(args), (result{clean + "\n", "Nombre invalido para make: \"" + shown + "\"\n", 1}));
}

void nocommandran(const tree& t) {
  for (const auto& e : fs::recursive_directory_iterator(t.real()))
    EXPECT_NE(lower(e.path().filename().string()), "pwned") << "a name ran a command: " << e.path();
}

class ReadBack : public testing::TestWithParam<std::tuple<placement, bool>> {};

TEST_P(ReadBack, RefusedOrReadAsWritten) {
  LINUXONLY(
      "names of every byte, which Windows cannot hold ('\\', '*', '?', ':', '|', '\"', '<', '>', control "
      "bytes, bytes that are not UTF-8)");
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
  std::vector<rulecase> batch;
  for (const rulecase& c : cases) {
    if (c.refused)
      refused(t, args, c);
    else
      batch.push_back(c);
  }
  std::vector<bool> ok = readback(t, args, batch, unix);
  for (size_t n = 0; n < batch.size(); n++)
    EXPECT_TRUE(ok[n]) << "make misreads " << printable(batch[n].piece) << " in "
                       << printable(batch[n].source);
  nocommandran(t);
}

// clang-format off
const placement placements[] = {
    {"headers", {"-s", "-i", "inc"}, headers},
    {"sources", {"-s"}, sources},
    {"stems", {}, stems},
    {"targets", {"-t", "%s"}, targets},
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

// Whole names, which a byte placed inside a name cannot show: what make
// reads differently by where a name stands and by what it is as a whole.
// Each case is a source with its files; refused cases give the name
// named, the rest are read back by make, all in one run.
struct wholecase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, text
  std::vector<std::string> opts;
  std::string source;
  std::vector<std::string> words;  // the rule, or empty when refused
  std::string named;
};

// clang-format off
const wholecase wholecases[] = {
    // make reads "~/y.h" in the home directory and "~root" as /root.
    {"home", {{"m1.c", inc("~/y.h")}, {"~/y.h", ""}}, {}, "m1.c", {}, "~/y.h"},
    {"home_of_a_user", {{"m2.c", angle("x.h")}, {"~root/x.h", ""}}, {"-i", "~root"}, "m2.c", {}, "~root\\x.h"},
    {"lone_tilde", {{"m3.c", inc("~")}, {"~", ""}}, {}, "m3.c", {}, "~"},
    {"tilde_inside", {{"m4.c", inc("a~.h") + inc("b~/c.h")}, {"a~.h", ""}, {"b~/c.h", ""}}, {}, "m4.c",
     {"m4.obj:", "a~.h", "b~/c.h"}, ""},
    {"tilde_after_a_directory", {{"m5.c", angle("x.h")}, {"d/~x/x.h", ""}}, {"-i", "d/~x"}, "m5.c",
     {"m5.obj:", "d/~x\\x.h"}, ""},
    // Where x1.h exists, make would read x[1].h as x1.h.
    {"bracket_beside_its_match", {{"m6.c", inc("x[1].h")}, {"x[1].h", ""}, {"x1.h", ""}}, {}, "m6.c", {},
     "x[1].h"},
    // An archive member, and a '(' in one word with a later word that
    // ends in ')'.
    {"archive_member_source", {{"w/x.c(m)", ""}}, {"-s"}, "w/*", {}, "w\\x.c(m)"},
    {"archive_across_words", {{"m7.c", inc("p(q.h") + inc("r)")}, {"p(q.h", ""}, {"r)", ""}}, {}, "m7.c", {},
     "p(q.h"},
    // make's directives first among the dependencies, and its order mark.
    {"define_first", {{"m8.c", inc("define")}, {"define", ""}}, {}, "m8.c", {}, "define"},
    {"undefine_after_the_source", {{"m9.c", inc("undefine")}, {"undefine", ""}}, {"-s"}, "m9.c", {}, "undefine"},
    // Built paths are lower case: only a name kept as typed (a hidden
    // one, which no wildcard matches) can be ".WAIT".
    {"wait_mark", {{".WAIT", ""}}, {"-s"}, ".WAIT", {}, ".WAIT"},
    {"words_near_them_stay", {{"m11.c", inc("definex") + inc("undefine.h") + inc(".wait")}, {"definex", ""},
     {"undefine.h", ""}, {".wait", ""}}, {}, "m11.c", {"m11.obj:", "definex", "undefine.h", ".wait"}, ""},
    // A library where no file of that name is found: refused whether or
    // not the file is there, since make cannot be shown it here.
    {"library", {{"m12.c", inc("-lm")}, {"-lm", ""}}, {}, "m12.c", {}, "-lm"},
    {"library_as_the_source", {{"-lq.c", ""}}, {"-s", "-t", "o%s"}, "?lq.c", {}, "-lq.c"},
    {"library_inside_stays", {{"m13.c", inc("x-lm.h") + inc("-m.h")}, {"x-lm.h", ""}, {"-m.h", ""}}, {},
     "m13.c", {"m13.obj:", "x-lm.h", "-m.h"}, ""},
    // Targets: a grouped target, a special target, make's words and a
    // library, each made by the stem.
    {"grouped_target", {{"s&.c", ""}}, {"-t", "%s"}, "s&.c", {}, "s&.c"},
    {"ampersand_before_the_end", {{"a&b.c", ""}}, {"-t", "%s"}, "a&b.c", {"a&b:"}, ""},
    {"ampersand_then_template_text", {{"s&.c", ""}}, {"-t", "%s.o"}, "s&.c", {"s&.o:"}, ""},
    {"phony", {{".PHONY.c", ""}}, {"-t", "%s"}, ".PHONY.c", {}, ".PHONY.c"},
    {"second_expansion", {{".SECONDEXPANSION.c", ""}}, {"-t", "%s"}, ".SECONDEXPANSION.c", {},
     ".SECONDEXPANSION.c"},
    {"hidden_stays", {{".Hid.c", ""}}, {}, ".Hid.c", {".Hid.obj:"}, ""},
    {"special_after_template_text", {{".PHONY.c", ""}}, {"-t", "x%s"}, ".PHONY.c", {"x.PHONY:"}, ""},
    {"define_target", {{"define.c", ""}}, {"-t", "%s"}, "define.c", {}, "define.c"},
    {"define_with_template_text", {{"define.c", ""}}, {"-t", "%s.o"}, "define.c", {"define.o:"}, ""},
    {"library_target", {{"-lz.c", ""}}, {}, "?lz.c", {}, "-lz.c"},
    {"library_after_template_text", {{"-lz.c", ""}}, {"-t", "o%s"}, "?lz.c", {"o-lz:"}, ""},
    {"tilde_target", {{"~t.c", ""}}, {}, "~t.c", {}, "~t.c"},
    {"tilde_after_template_text", {{"~t.c", ""}}, {"-t", "o\\%s.o"}, "~t.c", {"o\\~t.o:"}, ""},
};
// clang-format on

TEST(WholeNames, RefusedOrReadAsWritten) {
  static const bool havemake = gnumake();
  if (!havemake)
    GTEST_SKIP() << "GNU make is not installed";
  // Each case in a tree of its own: their options differ.
  for (bool unix : {false, true}) {
    for (const wholecase& w : wholecases) {
      SCOPED_TRACE(std::string(w.name) + (unix ? " -u" : ""));
      tree t;
      for (const auto& [path, text] : w.files)
        t.write(path, text);
      t.write("clean.c", "");
      t.write("Makefile", makefile);
      std::vector<std::string> args;
      if (unix)
        args.push_back("-u");
      rulecase c{w.name, w.opts, w.source, w.words, w.words.empty(), w.named};
      if (c.refused)
        refused(t, args, c);
      else
        EXPECT_TRUE(readback(t, args, {c}, unix)[0]) << "make misreads " << w.name;
      nocommandran(t);
    }
  }
}

}  // namespace
