// The option scanner over the words of a response text. The first byte
// picks the switch character and the option string; the rest is the text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/entry.h"
#include "gen/options.h"
#include "lib/args.h"

namespace {

bool isdelim(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 26 || c == ' ';
}

// The words of a text: the longest runs of other bytes, up to its NUL.
std::vector<std::string> words(const char* text) {
  std::vector<std::string> r;
  for (const char* p = text; *p;) {
    while (*p && isdelim(static_cast<unsigned char>(*p)))
      p++;
    const char* w = p;
    while (*p && !isdelim(static_cast<unsigned char>(*p)))
      p++;
    if (p > w)
      r.emplace_back(w, p);
  }
  return r;
}

bool within(const char* p, const std::vector<const char*>& args) {
  for (const char* a : args)
    if (p >= a && p <= a + strlen(a))
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const char* const optstrings[] = {"hci:t:a:v:su", "", "x:y:z", ":a"};
  const char* optstring = optstrings[data[0] & 3];
  switchchar = data[0] & 4 ? '/' : '-';
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> want = words(text.c_str());

  // Counted, then split in place; and split with room for only half.
  std::string half = text;
  size_t count = splitargs(text.data(), nullptr, 0);
  check(count == want.size());
  std::vector<const char*> args{"zarn"};
  args.resize(1 + count);
  check(splitargs(text.data(), args.data() + 1, count) == count);
  for (size_t i = 0; i < count; i++)
    check(args[1 + i] == want[i]);
  // The walk stops as the last word stored begins, so only the words
  // before it are ended.
  std::vector<const char*> some(count / 2 + 1);
  check(splitargs(half.data(), some.data(), some.size()) == std::min(some.size(), count));
  for (size_t i = 0; i < std::min(some.size(), count); i++) {
    std::string_view s = some[i];
    check(i + 1 < some.size() ? s == want[i] : s.substr(0, want[i].size()) == want[i]);
  }

  // Each call moves on or ends; values lie in the arguments.
  optindex = 1;
  optpos = nullptr;
  optvalue = nullptr;
  size_t bound = args.size() + text.size() + 2;
  for (size_t calls = 0;; calls++) {
    check(calls < bound);
    int before = optindex;
    int c = getoption(args, optstring);
    check(optindex >= before && optindex <= int(args.size()));
    if (c == -1) {
      check(!optpos && !optvalue);
      break;
    }
    if (c == '?')
      continue;
    const char* spec = strchr(optstring, c);
    check(c != ':' && spec);
    check(spec[1] == ':' ? optvalue && within(optvalue, args) : !optvalue);
  }
  switchchar = '-';
  return 0;
}
