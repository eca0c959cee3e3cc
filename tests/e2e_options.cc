// Option reading, help and usage errors, run through the binary.
#include <gtest/gtest.h>

#include "tests/tree.h"

namespace {

// Wanted on standard output right after the usage text, with status 0; a usage error wants the
// usage text alone, on standard error, with status 1. The match is byte for byte, so a word or a
// space changed in the program's help has to change here too. The "%s" is plain text here and is
// never formatted.
const std::string help =
    "-h:       imprime este texto\n"
    "-c:       el path de inclusion es completo\n"
    "          (deben encontrarse todas las dependencias)\n"
    "-i:       path para buscar dependencias\n"
    "-t:       nombre de los objetos (target), default: %s.obj\n"
    "          (%s: nombre del archivo fuente sin extension)\n"
    "-a:       generar una linea \"nombre: <lista de objetos>\"\n"
    "-v:       generar una linea \"nombre= <lista de objetos>\"\n"
    "-s:       incluir archivos fuente en las dependencias\n"
    "-u:       generar paths estilo Unix (separados con \"/\")\n"
    "fuente:   wildcards OK\n"
    "Un argumento de la forma @file indica que el archivo file contiene los\n"
    "restantes argumentos; se ignora el resto de la linea de comando\n";

// Each case is a whole command line with the output, the error text and the status it must give.
// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
class Options : public testing::TestWithParam<runcase> {};

// The cases share one set of files, so a case that needs another file must have it written here.
// No file is called "-s", "-h" or "-": the cases that read those words as sources count on the
// failure to open them.
TEST_P(Options, Run) {
  tree t;
  // Empty sources give a bare "a.obj: ", so whatever else stands in the rule comes from the
  // options: "-cs a.c" adds only a.c.
  t.write("a.c", "");
  t.write("b.c", "");
  // Reached only behind "--"; without it the leading '-' would make the name a cluster of options.
  t.write("-x.c", "");
  // An angle include that only "-i inc" resolves, which shows whether a value was taken: "-csiinc
  // m.c" must list inc\m.h, while "-c m.c" must fail on it.
  t.write("m.c", "#include <m.h>\n");
  t.write("inc/m.h", "");
  // Output, error and status are compared together, so "a.c -s" must both write the rule of a.c
  // and complain about "-s".
  EXPECT_EQ(t.run(GetParam().args), GetParam().want);
}

// clang-format off
const runcase runcases[] = {
    {"help", {"-h"}, {usage + help, "", 0}},
    {"help_stops_reading", {"-h", "-x", "a.c"}, {usage + help, "", 0}},
    {"bad_option_before_help", {"-x", "-h"}, {"", usage, 1}},
    {"no_arguments", {}, {"", usage, 1}},
    {"options_only", {"-s", "-c"}, {"", usage, 1}},
    {"missing_value", {"-i"}, {"", usage, 1}},
    {"capital_letter", {"-S", "a.c"}, {"", usage, 1}},
    {"colon_is_no_letter", {"-:", "a.c"}, {"", usage, 1}},
    {"cluster", {"-cs", "a.c"}, {"a.obj: a.c \n", "", 0}},
    {"value_in_cluster", {"-ci", "inc", "-s", "a.c"}, {"a.obj: a.c \n", "", 0}},
    {"value_taken_whatever_it_is", {"-i", "-s", "a.c"}, {"a.obj: \n", "", 0}},
    {"option_after_source_is_a_source", {"a.c", "-s"}, {"a.obj: \n", "Imposible abrir \"-s\"\n", 1}},
    {"lone_dash_dropped", {"-", "a.c"}, {"a.obj: \n", "", 0}},
    {"lone_dash_ends_options", {"-", "-s", "a.c"}, {"", "Imposible abrir \"-s\"\n", 1}},
    {"double_dash", {"--", "-x.c"}, {"-x.obj: \n", "", 0}},
    {"double_dash_anything", {"--x", "a.c"}, {"a.obj: \n", "", 0}},
    {"target_template", {"-t", "%s.o", "a.c", "b.c"}, {"a.o: \nb.o: \n", "", 0}},
    {"all_before_var", {"-v", "V", "-a", "A", "a.c", "b.c"},
     {"a.obj: \nb.obj: \nA: a.obj b.obj \nV = a.obj b.obj \n", "", 0}},
    {"help_after_flags", {"-s", "-i", "inc", "-h", "a.c"}, {usage + help, "", 0}},
    {"help_in_cluster", {"-sh", "-x"}, {usage + help, "", 0}},
    {"help_as_a_value", {"-i", "-h", "a.c"}, {"a.obj: \n", "", 0}},
    {"help_after_source_is_a_source", {"a.c", "-h"}, {"a.obj: \n", "Imposible abrir \"-h\"\n", 1}},
    {"help_after_lone_dash_is_a_source", {"-", "-h"}, {"", "Imposible abrir \"-h\"\n", 1}},
    {"help_after_double_dash_is_a_source", {"--", "-h"}, {"", "Imposible abrir \"-h\"\n", 1}},
    {"help_then_bad_template", {"-h", "-t", "%d"}, {usage + help, "", 0}},
    {"bad_template_then_help", {"-t", "%d", "-h"}, {"", "Formato invalido: %d\n", 1}},
    {"response_file_before_help", {"-h", "@lista"}, {"", "fileargs: imposible abrir lista\n", 1}},
    {"capital_help", {"-H", "a.c"}, {"", usage, 1}},
    {"bad_letter_in_cluster", {"-sx", "a.c"}, {"", usage, 1}},
    {"non_ascii_letter", {"-\xc3\xb1", "a.c"}, {"", usage, 1}},
    {"missing_value_after_cluster", {"-si"}, {"", usage, 1}},
    {"missing_template", {"-t"}, {"", usage, 1}},
    {"lone_dash_only", {"-"}, {"", usage, 1}},
    {"double_dash_only", {"--"}, {"", usage, 1}},
    {"dash_after_source_is_a_source", {"a.c", "-"}, {"a.obj: \n", "Imposible abrir \"-\"\n", 1}},
    {"empty_argument_is_a_source", {"", "a.c"}, {"", "Imposible abrir \"\"\n", 1}},
    {"include_value_joined", {"-iinc", "m.c"}, {"m.obj: inc\\m.h \n", "", 0}},
    {"include_value_after_flags", {"-si", "inc", "m.c"}, {"m.obj: m.c inc\\m.h \n", "", 0}},
    {"include_value_joined_after_flags", {"-csiinc", "m.c"}, {"m.obj: m.c inc\\m.h \n", "", 0}},
    {"include_path_accumulates", {"-i", "none", "-i", "inc", "m.c"}, {"m.obj: inc\\m.h \n", "", 0}},
    {"complete_flag", {"-c", "m.c"}, {"", "No se encuentra m.h\n", 1}},
    {"unix_flag", {"-u", "-iinc", "m.c"}, {"m.obj: inc/m.h \n", "", 0}},
    {"later_value_wins", {"-t", "%s.x", "-t", "%s.y", "-a", "A", "-a", "B", "a.c"},
     {"a.y: \nB: a.y \n", "", 0}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(E2E, Options, testing::ValuesIn(runcases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
