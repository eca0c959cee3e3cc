// The character rules of zarn's DOS-style paths, in one place: '\' and '/'
// separate, a leading ASCII letter and ':' name a drive, and letter case is
// ASCII only.
#pragma once

#include <string>
#include <string_view>

inline bool isdirsep(char c) {
  return c == '\\' || c == '/';
}

inline bool isletter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool hasdrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && isletter(path[0]);
}

inline char lowerc(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
