// Recognising include lines, and cutting a text into the line pieces that
// are examined one by one.
#include <gtest/gtest.h>

#include <optional>

#include "gen/include.h"

namespace {

using namespace std::string_literals;

struct linecase {
  std::string line;
  std::optional<std::string> name;  // none: not an include line
  // Compared only when the line is recognised, so rows expecting no name leave it at the default.
  bool quoted = true;
};

TEST(IsInclude, Table) {
  const linecase cases[] = {
      {"#include \"a.h\"\n", "a.h"},
      {"#include <a.h>\n", "a.h", false},
      {"#include \"a.h\"", "a.h"},
      {" \t#  include \t \"a.h\" /* trailing comment */\n", "a.h"},
      {"\t\v\f\r #\t\v\f\r include\t\v\f\r <a.h>", "a.h", false},
      {"\n#include <a.h>", "a.h", false},  // LF is a blank like any other
      {"#include\"a.h\"", "a.h"},
      {"#include<a.h>", "a.h", false},
      {"#include \"inc\\Defs.H\"", "inc\\Defs.H"},  // as written
      {"#include \"a>b.h\"", "a>b.h"},
      {"#include <a\"b.h>", "a\"b.h", false},
      {"#include \"a.h\" \"b.h\"", "a.h"},
      {"#include <a.h> <b.h>", "a.h", false},
      {"#include \"\"", ""},
      {"#include <>", "", false},
      {"#include \"a b.h\"", "a b.h"},
      {"#include \"\xC4.h\"", "\xC4.h"},
      {"#INCLUDE \"a.h\"", std::nullopt},
      {"#Include \"a.h\"", std::nullopt},
      {"#include a.h", std::nullopt},
      {"#include <a.h", std::nullopt},
      {"#include \"a.h", std::nullopt},
      {"#include <a.h\"", std::nullopt},
      {"#include \"a.h>", std::nullopt},
      {"#include", std::nullopt},
      {"#include ", std::nullopt},
      {"#includes <a.h>", std::nullopt},
      {"#include_next <a.h>", std::nullopt},
      {"#includ <a.h>", std::nullopt},
      {"#define X\n#include <a.h>", std::nullopt},
      {"x #include <a.h>", std::nullopt},
      {"/* */ #include <a.h>", std::nullopt},
      {"##include <a.h>", std::nullopt},
      {"#include HEADER", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"#", std::nullopt},
      // Bytes of 128 and more are never blanks (0xA0 is a no-break space in
      // Latin-1, 0x85 a next line).
      {"\xA0#include <a.h>", std::nullopt},
      {"#\x85include <a.h>", std::nullopt},
      {"#include\xA0<a.h>", std::nullopt},
      // The piece ends at its first NUL.
      {"#include \"a\0b.h\""s, std::nullopt},
      {"#include <a.h>\0junk"s, "a.h", false},
      {"\0#include <a.h>"s, std::nullopt},
  };
  for (const linecase& c : cases) {
    std::string_view name;
    // Starts as the opposite of what is expected, so the check below passes only if isinclude
    // really sets it.
    bool quoted = !c.quoted;
    bool yes = isinclude(c.line, name, quoted);
    // Keeps "not an include line" apart from an include with an empty name: #include "" must give
    // an empty string, not nullopt.
    std::optional<std::string> got;
    if (yes)
      got = std::string(name);
    EXPECT_EQ(got, c.name) << testing::PrintToString(c.line);
    if (yes && c.name) {
      EXPECT_EQ(quoted, c.quoted) << testing::PrintToString(c.line);
    }
  }
}

// Each result is the opening delimiter followed by the name, without the closing one: "a.h" in
// quotes comes out as "a.h with its first quote only, and <b.h> as <b.h. The names are copied into
// strings, so the result does not depend on the text.
std::vector<std::string> includes(const std::string& text) {
  std::vector<std::string> r;
  eachinclude(text, [&](std::string_view name, bool quoted) {
    r.push_back((quoted ? "\"" : "<") + std::string(name));
  });
  return r;
}

TEST(EachInclude, PiecesOfAtMost199Bytes) {
  // Fillers around the limit of 199 bytes. After 199 bytes the directive starts a new piece and is
  // found. After 198 bytes its '#' is the last byte of the first piece and "include" begins the
  // second, so neither piece is an include line.
  const std::string x198(198, 'x'), x199(199, 'x');
  const std::string dq = "#include \"a.h\"\n";
  struct piececase {
    const char* what;
    // In the two "name closed" rows, #include, the blank and the opening quote take 10 bytes. With
    // 188 bytes of name the closing quote is byte 199 and still in the piece; with 189 it is byte
    // 200, and the name is left open.
    std::string text;
    std::vector<std::string> want;
  };
  // clang-format off
  const piececase cases[] = {
      {"lines", "#include \"a.h\"\nint x;\n#include <b.h>\n", {"\"a.h", "<b.h"}},
      {"adjacent lines", "#include <a.h>\n#include <b.h>\n", {"<a.h", "<b.h"}},
      {"a '#' inside lines", "#include <a.h>\nx = y # z;\n#define S(x) #x\n#include \"b#.h\"\n#include <c.h>\n",
       {"<a.h", "\"b#.h", "<c.h"}},
      {"no final newline", "int x;\n#include <b.h>", {"<b.h"}},
      {"empty", "", {}},
      {"directive begins the second piece", x199 + dq, {"\"a.h"}},
      {"directive cut by the boundary", x198 + dq, {}},
      {"199 bytes and its newline: the newline is a piece of its own", x199 + "\n" + dq, {"\"a.h"}},
      {"198 bytes and the newline make one piece", x198 + "\n" + dq, {"\"a.h"}},
      {"a '#' later in a piece", x199 + "xx" + dq, {}},
      {"a '#' in the first piece, the directive in the second", "x#" + std::string(197, 'x') + dq, {"\"a.h"}},
      {"third piece", x199 + x199 + dq + x199 + " " + dq, {"\"a.h", "\"a.h"}},
      {"name closed past the boundary", "#include \"" + std::string(189, 'n') + "\"\n", {}},
      {"name closed at byte 199", "#include \"" + std::string(188, 'n') + "\"\n",
       {"\"" + std::string(188, 'n')}},
      {"a NUL does not end the piece", "x\0"s + std::string(197, 'y') + dq, {"\"a.h"}},
      {"a NUL ends what is examined", "#include <a.h>\n\0#include <b.h>\n#include <c.h>\n"s, {"<a.h", "<c.h"}},
      {"blank line pieces", "\n\n\n#include <a.h>\n\n", {"<a.h"}},
  };
  // clang-format on
  for (const piececase& c : cases) {
    EXPECT_EQ(includes(c.text), c.want) << c.what;
    // The text is read as DOS text mode reads it: CRs anywhere are dropped
    // before it is cut into pieces, so they move no piece boundary.
    std::string crlf, everywhere, third;
    // Builds three variants of the case: a CR before each newline, a CR before each byte, and two
    // CRs after bytes 0, 3, 6 and so on. The last two put CRs inside directives, names and
    // fillers, yet the result must be that of the plain text.
    for (size_t i = 0; i < c.text.size(); i++) {
      if (c.text[i] == '\n')
        crlf += '\r';
      crlf += c.text[i];
      everywhere += '\r';
      everywhere += c.text[i];
      third += c.text[i];
      if (i % 3 == 0)
        third += "\r\r";
    }
    EXPECT_EQ(includes(crlf), c.want) << c.what << " (CR LF)";
    // The added CR makes the text end in one as well, with no byte behind it.
    EXPECT_EQ(includes(everywhere + "\r"), c.want) << c.what << " (a CR before every byte)";
    EXPECT_EQ(includes(third), c.want) << c.what << " (CRs here and there)";
  }
}

TEST(EachInclude, CtrlZEndsTheText) {
  // 600 bytes fill three pieces of 199 and leave 3 bytes over, so a Ctrl-Z behind this filler lies
  // several pieces past the last include line.
  const std::string dq = "#include \"a.h\"\n", far(600, 'x');
  struct zcase {
    const char* what;
    // What stands before the Ctrl-Z is still examined as a line of its own. Cut right after the
    // closing quote, the directive is complete and counts; cut inside the name, the quote never
    // closes and nothing is found.
    std::string text;
    std::vector<std::string> want;
  };
  // clang-format off
  const zcase cases[] = {
      {"before the first line", "\x1a" + dq, {}},
      {"inside the name", "#include \"a\x1a.h\"\n", {}},
      {"after the closing quote", "#include \"a.h\"\x1a junk\n" + dq, {"\"a.h"}},
      {"between two lines", dq + "\x1a" + dq, {"\"a.h"}},
      {"just past the next line", dq + dq + "\x1a\n" + dq, {"\"a.h", "\"a.h"}},
      {"far past the last line", dq + far + "\x1a\n" + dq, {"\"a.h"}},
      {"far past, then near the next", dq + far + "x\x1a" + far + dq, {"\"a.h"}},
      {"in a long line of pieces", dq + std::string(300, 'x') + "\x1a" + dq, {"\"a.h"}},
      {"in a CR LF file", "#include <a.h>\r\n\r\x1a\r\n#include <b.h>\r\n", {"<a.h"}},
  };
  // clang-format on
  for (const zcase& c : cases)
    EXPECT_EQ(includes(c.text), c.want) << c.what;
}

TEST(EachInclude, CarriageReturnsAreDropped) {
  // The CR vanishes from inside the name, which is reported as a.h.
  EXPECT_EQ(includes("#include \"a\r.h\"\r\n"), std::vector<std::string>{"\"a.h"});
  // The text becomes #include<b.h>, which needs no blanks. isinclude itself takes a CR for a
  // blank, so the dropping has to happen before it sees the piece.
  EXPECT_EQ(includes("#\rinclude\r<b.h\r>\r\n"), std::vector<std::string>{"<b.h"});
  EXPECT_EQ(includes("\r#include <c.h>\r"), std::vector<std::string>{"<c.h"});
  // This tells dropping from treating as a blank: blanks inside the keyword would leave "inc" and
  // no include line.
  EXPECT_EQ(includes("#inc\r\r\rlude <d.h>\n"), std::vector<std::string>{"<d.h"});
}

}  // namespace
