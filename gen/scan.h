// The include scanner: for one source, every file reached through include
// lines, each once, depth first, in order of first discovery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A path the scanner was given or found: the source as typed, or a header
// as makepath built it.
struct found {
  std::string text;
  int32_t same;  // files with equal absolute forms share this; -1 if they
                 // have none, -2 until first asked
  int32_t file;  // index of the file's include lines; -1 until read
};

// An include chain may be this many files deep, the source included.
constexpr int maxdepth = 200;

extern std::vector<const found*> deps;

// Scans one source, looking quoted names up through srcdir first, and
// fills deps.
void scanfile(const char* source);

// Forgets every file read and lookup made, for tests that change the
// include path between runs in one process.
void scanreset();
