#include "lib/wild.h"

#include "host/host.h"
#include "lib/alloc.h"
#include "lib/path.h"

void wildexpand(const char* pattern, std::vector<const char*>& out) {
  static std::vector<std::string_view> names;
  hostsearch(pattern, names);
  if (names.empty()) {
    out.push_back(dodup(pattern));
    return;
  }
  std::optional<std::string> old = setprefix(dirpart(pattern));
  for (std::string_view name : names)
    out.push_back(dodup(makepath(std::nullopt, name).c_str()));
  setprefix(std::move(old));
}

void wildargs(std::vector<const char*>& args) {
  std::vector<const char*> out;
  out.reserve(args.size());
  for (const char* pattern : args)
    wildexpand(pattern, out);
  args = std::move(out);
}
