/*
 * Turns the command line into rules, one source after another. The options are stored in settings
 * that outlive the parsing, so all of them are read before the first source is scanned. For each
 * source, srcdir is set first, then the scan and the rule follow, and deps is emptied for the next
 * one. A usage error ends in fatal, and -h ends the process before any source is looked at.
 */
#include "gen/driver.h"

#include <vector>

#include "gen/options.h"
#include "gen/rule.h"
#include "gen/scan.h"
#include "gen/settings.h"
#include "host/host.h"
#include "lib/alloc.h"
#include "lib/args.h"
#include "lib/path.h"
#include "lib/wild.h"

namespace {

const char usage[] = "Uso: zarn [-hcu] [-i path]... [-t formato] [-a nombre] [-v nombre] fuente...";

const char help[] =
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
    "restantes argumentos; se ignora el resto de la linea de comando";

[[noreturn]] void printhelp() {
  outwrite(usage);
  outwrite("\n");
  outwrite(help);
  outwrite("\n");
  outfinish();
  hostexit(0);
}

void readoptions(std::vector<const char*>& args) {
  int c;
  // The next call overwrites optvalue, so each case takes its value at once. -i adds to a list at
  // each use, while a repeated -t, -a or -v replaces the earlier value.
  while ((c = getoption(args, "hci:t:a:v:su")) != -1) {
    switch (c) {
    case 'h':
      // No break is needed, since printhelp does not return.
      printhelp();
    case 'c':
      complete = true;
      break;
    case 'i':
      listadd(incpath, optvalue);
      break;
    case 't':
      if (!checkformat(optvalue))
        fatal("Formato invalido: %s", optvalue);
      tformat = optvalue;
      break;
    case 'a':
      allname = optvalue;
      break;
    case 'v':
      varname = optvalue;
      break;
    case 's':
      withsrc = true;
      break;
    case 'u':
      unixsep = true;
      break;
    default:
      fatal("%s", usage);
    }
  }
}

// srcdir keeps its storage from one source to the next.
void setsrcdir(std::string_view source) {
  std::optional<std::string_view> dir = dirview(source);
  if (!dir)
    srcdir.reset();
  else if (srcdir)
    srcdir->assign(*dir);
  else
    srcdir.emplace(*dir);
}

}  // namespace

void run(int argc, char** argv) {
  hostinit();
  allocinit();
  std::vector<const char*> args(argv, argv + argc);
  fileargs(args, '@');
  readoptions(args);
  // Drops the program name and the options: for "zarn -c a.c" optindex is 2 and only "a.c" stays.
  // The bound keeps the erase valid when args is empty, as optindex starts at 1.
  args.erase(args.begin(), args.begin() + std::min<size_t>(size_t(optindex), args.size()));
  if (args.empty())
    fatal("%s", usage);
  wildargs(args);
  for (const char* source : args) {
    setsrcdir(source);
    scanfile(source);
    putrule(source);
    deps.clear();
  }
  if (allname)
    putsummary(allname, ":");
  if (varname)
    putsummary(varname, " =");
  outfinish();
  hostexit(0);
}
