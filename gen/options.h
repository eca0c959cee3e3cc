// A scanner of single-letter options described by an option string, in
// which a letter followed by ':' takes a value.
#pragma once

#include <vector>

extern int optindex;
extern const char* optpos;
extern const char* optvalue;
extern char switchchar;

// The next option letter, '?' for a bad letter or a missing value, or -1
// when the options are over.
int getoption(const std::vector<const char*>& args, const char* optstring);
