#include "gen/include.h"

#include <cstring>

namespace {

bool isblank_(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

// The piece ends at its first NUL byte; a NUL is no blank and no part of
// "include", so only the name needs looking at for one.
bool isinclude(std::string_view piece, std::string_view& name, bool& quoted) {
  size_t i = 0, n = piece.size();
  while (i < n && isblank_(piece[i]))
    i++;
  if (i == n || piece[i] != '#')
    return false;
  i++;
  while (i < n && isblank_(piece[i]))
    i++;
  if (piece.substr(i, 7) != "include")
    return false;
  i += 7;
  while (i < n && isblank_(piece[i]))
    i++;
  if (i == n || (piece[i] != '"' && piece[i] != '<'))
    return false;
  quoted = piece[i] == '"';
  size_t close = piece.find(quoted ? '"' : '>', i + 1);
  if (close == std::string_view::npos)
    return false;
  name = piece.substr(i + 1, close - i - 1);
  return name.find('\0') == std::string_view::npos;
}
