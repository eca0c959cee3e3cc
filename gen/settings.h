// The run settings: set while the options are read, read by the scanner
// and the rule writer.
#pragma once

#include <optional>
#include <string>

#include "lib/strlist.h"

extern strlist incpath;
extern const char* tformat;
extern const char* allname;
extern const char* varname;
extern bool complete;
extern bool withsrc;
extern bool unixsep;
extern strlist objects;
extern std::optional<std::string> srcdir;
