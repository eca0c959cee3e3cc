// Test fixtures: a file tree in a temporary directory, and a way to run the
// built zarn on it and capture everything it does.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/strlist.h"

struct result {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal that ended the run

  bool operator==(const result&) const = default;
};

std::ostream& operator<<(std::ostream& os, const result& r);

// A named run and what it must give, for tables of end-to-end cases.
struct runcase {
  const char* name;
  std::vector<std::string> args;
  result want;
};

void PrintTo(const runcase& c, std::ostream* os);

// The usage line, and as zarn writes it, with its newline.
inline constexpr char usagetext[] =
    "Uso: zarn [-hcu] [-i path]... [-t formato] [-a nombre] [-v nombre] fuente...";
inline const std::string usage = std::string(usagetext) + "\n";

// Include lines in both forms, and texts made of many copies.
inline std::string inc(const std::string& name) {
  return "#include \"" + name + "\"\n";
}

inline std::string angle(const std::string& name) {
  return "#include <" + name + ">\n";
}

inline std::string repeat(const std::string& s, size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (size_t i = 0; i < n; i++)
    r += s;
  return r;
}

// A file name as zarn writes it for make: each '$' doubled.
inline std::string dollared(std::string_view name) {
  std::string r;
  for (char c : name) {
    r += c;
    if (c == '$')
      r += '$';
  }
  return r;
}

// The texts of a string list, in order.
inline std::vector<std::string> texts(const strlist& l) {
  std::vector<std::string> v;
  for (strnode* n = l.head; n; n = n->next)
    v.push_back(n->text);
  return v;
}

// Sanitizer builds own malloc and cannot run under an address-space limit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_SANITIZED
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
#define ZARN_SANITIZED
#endif

// How standard output is connected for a run.
struct stdoutmode {
  enum { capture, file, closed } kind = capture;
  std::string path;  // for file: opened for writing (e.g. /dev/full)
};

// A temporary directory, removed at the end of the test. Runs start in it
// through a symbolic link, since the current directory feeds the absolute
// form of relative paths.
class tree {
 public:
  tree();
  ~tree();
  tree(const tree&) = delete;
  tree& operator=(const tree&) = delete;

  // Writes a file (making its directories), relative to the tree.
  void write(const std::string& path, const std::string& content);
  void mkdir(const std::string& path);
  void symlink(const std::string& target, const std::string& path);
  std::string read(const std::string& path) const;

  // The directory runs start in (through the link) and the real one.
  const std::string& dir() const { return link_; }
  const std::string& real() const { return real_; }

  // Runs the program with the given arguments (argv[0] excluded), from
  // dir() joined with cwd.
  result run(const std::vector<std::string>& args, const std::string& cwd = "",
             const stdoutmode& out = {}) const;
  result runprogram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd = "", const stdoutmode& out = {}) const;

 private:
  std::string base_;
  std::string real_;
  std::string link_;
};

// The path of the built zarn.
const char* zarnbinary();

// Yes when the runs are of zarn.exe, the Windows build, under Wine
// (tests/wine); their output then comes with CR LF, which tree::run turns
// back into '\n'.
bool windowshost();
// The Wine loader that runs zarn.exe, for running other Windows programs
// in the same prefix (attrib).
const char* winerunner();

// A text as zarn writes it to a file: on the Windows host each '\n' as
// CR LF.
inline std::string hostlines(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '\n' && windowshost())
      r += '\r';
    r += c;
  }
  return r;
}

// For a case that needs what only Linux has (links, FIFOs, permission
// bits, names Windows cannot hold, two names that differ only in case):
// skipped on the Windows host with the reason.
#define LINUXONLY(reason)                         \
  do {                                            \
    if (windowshost())                            \
      GTEST_SKIP() << "Linux only: " << (reason); \
  } while (0)

// Yes when a Windows file system can hold a name (its '/' separating
// directories): none of '\\', ':', '*', '?', '"', '<', '>', '|' or a
// control byte, no component ending in '.' or ' ', and UTF-8 throughout.
inline bool windowscanhold(std::string_view name) {
  for (size_t i = 0; i < name.size(); i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || std::string_view("\\:*?\"<>|").find(char(c)) != std::string_view::npos)
      return false;
    if ((c == '.' || c == ' ') && (i + 1 == name.size() || name[i + 1] == '/'))
      return false;
    if (c >= 0x80) {
      size_t n = c >= 0xf0 && c < 0xf5 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 && c < 0xe0 ? 1 : 0;
      if (n == 0 || c >= 0xf5)
        return false;
      for (size_t k = 1; k <= n; k++)
        if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) & 0xc0) != 0x80)
          return false;
      i += n;
    }
  }
  return true;
}

// The reason a named case of a table needs Linux, or none.
inline const char* linuxonlycase(std::string_view name,
                                 std::initializer_list<std::pair<std::string_view, const char*>> cases) {
  for (const auto& [n, reason] : cases)
    if (n == name)
      return reason;
  return nullptr;
}

#define LINUXONLYCASE(name, ...)                                 \
  do {                                                           \
    if (const char* why = linuxonlycase(name, __VA_ARGS__); why) \
      LINUXONLY(why);                                            \
  } while (0)

// For a case of what only Windows has (devices, file attributes, real
// drive letters): skipped on Linux.
#define WINDOWSONLY(reason)                         \
  do {                                              \
    if (!windowshost())                             \
      GTEST_SKIP() << "Windows only: " << (reason); \
  } while (0)
