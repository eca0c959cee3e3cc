#include "lib/wild.h"

#include "base/chars.h"
#include "host/host.h"
#include "lib/alloc.h"
#include "lib/path.h"

// Each match is its name under the pattern's directory part, lower-cased;
// the directory's part of that is the same for every match, so it is made
// once.
void wildexpand(const char* pattern, std::vector<const char*>& out) {
  static std::vector<std::string_view> names;  // a buffer reused
  std::string_view text = pattern;
  hostsearch(text, names);
  if (names.empty()) {
    out.push_back(dodup(pattern));
    return;
  }
  std::optional<std::string_view> dir = dirview(text);
  std::string base = dir ? pathbase(*dir, true) : std::string();
  static std::string p;  // a buffer reused
  for (std::string_view name : names)
    out.push_back(dodup(joinlower(p, base, name).data()));
}

void wildargs(std::vector<const char*>& args) {
  std::vector<const char*> out;
  out.reserve(args.size());
  for (const char* pattern : args)
    wildexpand(pattern, out);
  args = std::move(out);
}
