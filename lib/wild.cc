#include "lib/wild.h"

#include "base/chars.h"
#include "host/host.h"
#include "lib/alloc.h"
#include "lib/path.h"

// Each match is the path makepath builds for its name while the prefix is
// the pattern's directory part. That prefix is the same for every match,
// so it is joined and lowered once, here, and the global prefix is never
// touched.
void wildexpand(const char* pattern, std::vector<const char*>& out) {
  static std::vector<std::string_view> names;  // a buffer reused
  std::string_view text = pattern;
  hostsearch(text, names);
  if (names.empty()) {
    out.push_back(dodup(pattern));
    return;
  }
  static std::string p;  // a buffer reused
  p.clear();
  if (std::optional<std::string_view> dir = dirview(text)) {
    p.assign(*dir);
    if (!isdirsep(p.back()) && p.back() != ':')
      p.push_back('\\');
    lowerall(p);
  }
  size_t at = p.size();
  for (std::string_view name : names) {
    p.resize(at);
    p.append(name);
    for (size_t i = at; i < p.size(); i++)
      p[i] = lowerc(p[i]);
    out.push_back(dodup(p.c_str()));
  }
}

void wildargs(std::vector<const char*>& args) {
  std::vector<const char*> out;
  out.reserve(args.size());
  for (const char* pattern : args)
    wildexpand(pattern, out);
  args = std::move(out);
}
