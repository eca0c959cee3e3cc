// The texts that messages show: a path, a name, the value of -t. Each
// control byte in them (1 to 31, and 127) is written as '?', so that a
// message is always one line and never a command to the terminal; every
// other byte is written as it is.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tree.h"

namespace {

struct messagecase {
  const char* name;
  std::function<void(tree&)> make;
  std::vector<std::string> args;
  std::string err;  // the one line on standard error
};

void PrintTo(const messagecase& c, std::ostream* os) {
  *os << c.name;
}

const std::string esc = "\x1b";

// Every message that shows a text, each with control bytes in it. Nothing
// is written to standard output, and the status is 1. Paths that zarn
// builds are lower case: the "[2J" of an erase-screen turns into "[2j".
const messagecase cases[] = {
    {"cannot_open_a_source", [](tree&) {}, {"a\nb.c"}, "Imposible abrir \"a?b.c\""},
    {"cannot_open_a_header_that_is_a_directory",
     [](tree& t) {
       t.write("s.c", inc("d" + esc + "[2J.h"));
       t.mkdir("d" + esc + "[2J.h");
     },
     {"s.c"},
     "Imposible abrir \"d?[2j.h\""},
    {"other_bytes_as_they_are",
     [](tree&) {},
     {"\xc3\xb1\x01\xff\x7f\x1f.c"},
     "Imposible abrir \"\xc3\xb1?\xff??.c\""},
    {"cannot_read_a_source",
     [](tree& t) { t.symlink("/proc/self/mem", "m" + esc + "em.c"); },
     {"m" + esc + "em.c"},
     "Imposible leer \"m?em.c\""},
    {"cannot_list_a_directory_too_long_for_the_host",
     [](tree&) {},
     {repeat("./", 2100) + esc + "\r.c"},
     "Imposible leer \"" + repeat("./", 2100) + "??.c\""},
    {"not_found",
     [](tree& t) { t.write("s.c", inc("x" + esc + "\t.h")); },
     {"-c", "s.c"},
     "No se encuentra x??.h"},
    {"response_file_cannot_be_opened", [](tree&) {}, {"@li\nsta"}, "fileargs: imposible abrir li?sta"},
    {"response_file_cannot_be_read",
     [](tree& t) { t.symlink("/proc/self/mem", "m\tem"); },
     {"@m\tem"},
     "fileargs: imposible leer m?em"},
    {"invalid_template", [](tree&) {}, {"-t", "\x7f%d" + esc, "a.c"}, "Formato invalido: ?%d?"},
    {"header_name_make_would_misread",
     [](tree& t) {
       t.write("s.c", angle("a" + esc + "b.h"));
       t.write("inc/a" + esc + "b.h", "");
     },
     {"-i", "inc", "s.c"},
     "Nombre invalido para make: \"inc\\a?b.h\""},
    {"header_name_with_a_unit_separator",
     [](tree& t) {
       t.write("s.c", angle("u\x1f.h"));
       t.write("inc/u\x1f.h", "");
     },
     {"-i", "inc", "s.c"},
     "Nombre invalido para make: \"inc\\u?.h\""},
    {"source_found_by_a_wildcard",
     [](tree& t) { t.write("a\nb.c", ""); },
     {"*.c"},
     "Nombre invalido para make: \"a?b.c\""},
};

class Messages : public testing::TestWithParam<messagecase> {};

TEST_P(Messages, ControlBytesShownAsQuestionMarks) {
  LINUXONLY("control bytes in a name, which Windows cannot hold");
  const messagecase& c = GetParam();
  tree t;
  c.make(t);
  EXPECT_EQ(t.run(c.args), (result{"", c.err + "\n", 1}));
}

INSTANTIATE_TEST_SUITE_P(E2E, Messages, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
