/*
 * Gives each run setting its value before options are read.
 */
#include "gen/settings.h"

strlist incpath;
// Source src/a.c has stem src/a, giving src/a.obj.
const char* tformat = "%s.obj";
const char* allname;
const char* varname;
bool complete;
bool withsrc;
bool unixsep;
strlist objects;
std::optional<std::string> srcdir;
