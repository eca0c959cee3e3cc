// The include scanner: for one source, every file reached through include
// lines, each once, depth first, in order of first discovery.
#pragma once

#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>

// An include chain may be this many files deep, the source included.
constexpr int maxdepth = 200;

// Path indices in a buffer that grows without setting what it grows by:
// the scanner takes room for a whole remembered walk at once and then
// keeps what it fills.
class pathlist {
 public:
  pathlist() = default;
  pathlist(std::initializer_list<uint32_t> ids) { *this = ids; }
  pathlist& operator=(std::initializer_list<uint32_t> ids) {
    clear();
    for (uint32_t id : ids)
      push_back(id);
    return *this;
  }

  const uint32_t* data() const { return data_.get(); }
  const uint32_t* begin() const { return data_.get(); }
  const uint32_t* end() const { return data_.get() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void push_back(uint32_t id) { *extend(1) = id; }

  // Room for n more at the end, counted in until keep() says where the
  // filled part ends.
  uint32_t* extend(size_t n) {
    if (cap_ - size_ < n) {
      size_t cap = std::max(cap_ * 2, size_ + n);
      std::unique_ptr<uint32_t[]> d(new uint32_t[cap]);
      if (size_)
        std::copy(data_.get(), data_.get() + size_, d.get());
      data_ = std::move(d);
      cap_ = cap;
    }
    uint32_t* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void keep(const uint32_t* end) { size_ = size_t(end - data_.get()); }

 private:
  std::unique_ptr<uint32_t[]> data_;
  size_t size_ = 0;
  size_t cap_ = 0;
};

// The files found for the current source, as indices of the paths met.
extern pathlist deps;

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
