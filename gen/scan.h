// The include scanner: for one source, every file reached through include
// lines, each once, depth first, in order of first discovery.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// An include chain may be this many files deep, the source included.
constexpr int maxdepth = 200;

// A vector that leaves the elements it grows by unset: the scanner sizes
// deps for a whole remembered walk at once and then fills what it lists.
template <class T>
struct uninit : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = uninit<U>;
  };
  uninit() = default;
  template <class U>
  uninit(const uninit<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

// The files found for the current source, as indices of the paths met.
extern std::vector<uint32_t, uninit<uint32_t>> deps;

// Scans one source, looking quoted names up through srcdir first, and
// fills deps.
void scanfile(const char* source);

// Every path the scanner meets (a source as typed, a header as makepath
// built it) is kept once, under an index, for the run.
uint32_t internpath(std::string_view text);
std::string_view pathtext(uint32_t path);
size_t pathcount();
// Changes whenever scanreset forgets the paths, so that what is kept per
// path elsewhere goes with them.
uint32_t pathepoch();

// Forgets every path, file read, include line, lookup and directory
// listing, and empties deps: the next scan starts as a run does (tests).
void scanreset();
