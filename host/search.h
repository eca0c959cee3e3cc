// What the wildcard searches of both hosts share: the matching, the split
// of a pattern, and the order of the matches.
#pragma once

#include <string_view>
#include <vector>

// The directory part of a pattern (with its separator or drive) and its
// last component; false when nothing can match: no last component, or
// wildcards in the directory part.
bool searchparts(std::string_view pattern, std::string_view& dir, std::string_view& last);

// A match: its name lower-cased and as stored.
struct searchmatch {
  std::string_view lower;
  std::string_view name;
};

// Sorts by the lower-cased name, byte by byte, ties by the name as stored,
// and hands the names back in that order.
void searchorder(std::vector<searchmatch>& found, std::vector<std::string_view>& names);
