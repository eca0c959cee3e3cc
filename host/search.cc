// The wildcard matching and the order of matches, the same on every host.
#include "host/search.h"

#include <algorithm>

#include "base/chars.h"
#include "base/pathkind.h"
#include "host/host.h"

namespace {

// Works without recursion: star and mark remember the latest '*' and the place in the name where
// its run ends.
bool globmatch(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' || lowerc(p[pi]) == lowerc(n[ni]))) {
      pi++;
      ni++;
    } else if (star != std::string_view::npos) {
      // The latest '*' takes one more character and what follows it is retried: "*ab" on "aab"
      // fails at the second 'a', restarts with mark at 1 and matches.
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*')
    pi++;
  return pi == p.size();
}

}  // namespace

// '*' any run, '?' one character, case ignored; a trailing ".*" also
// matches a name without a dot.
bool wildmatch(std::string_view pattern, std::string_view name) {
  if (globmatch(pattern, name))
    return true;
  // "make.*" finds "make" here, by matching "make" alone; the first try failed for want of a dot.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return globmatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// dir and last are views into pattern, so its text must outlive them.
bool searchparts(std::string_view pattern, std::string_view& dir, std::string_view& last) {
  dir = pattern.substr(0, dirlength(pattern));
  last = pattern.substr(dir.size());
  return !last.empty() && !haswild(dir);
}

void searchorder(std::vector<searchmatch>& found, std::vector<std::string_view>& names) {
  std::sort(found.begin(), found.end(), [](const searchmatch& a, const searchmatch& b) {
    return a.lower != b.lower ? a.lower < b.lower : a.name < b.name;
  });
  // Added after whatever names already holds; the views still point into the caller's text.
  for (const searchmatch& m : found)
    names.push_back(m.name);
}
