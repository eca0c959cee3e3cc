// Wildcard sources: each pattern is replaced by the files it matches.
#pragma once

#include <vector>

void wildargs(std::vector<const char*>& args);

// Appends the results of one pattern: its matches, lower case and under
// the pattern's directory, or the pattern itself when nothing matches.
void wildexpand(const char* pattern, std::vector<const char*>& out);
