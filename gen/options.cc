/*
 * Yields one option letter per call, keeping its place in globals between calls. optindex is the
 * argument being read or next to read; optpos is the next letter in a cluster such as "-cs", or
 * null when a new argument must be started.
 */
#include "gen/options.h"

#include <cstring>

int optindex = 1;
const char* optpos;
const char* optvalue;
char switchchar = '-';

namespace {

int optionsover() {
  optpos = nullptr;
  optvalue = nullptr;
  return -1;
}

}  // namespace

int getoption(const std::vector<const char*>& args, const char* optstring) {
  int count = int(args.size());
  if (optindex >= count)
    return optionsover();
  if (!optpos) {
    const char* arg = args[optindex];
    if (!arg || arg[0] != switchchar)
      return optionsover();
    if (arg[1] == switchchar) {
      optindex++;
      return optionsover();
    }
    optpos = arg + 1;
  }
  char letter = *optpos;
  if (letter == '\0') {
    optindex++;
    return optionsover();
  }
  optpos++;
  // In optstring ':' is only a marker, so it must not match as a letter.
  const char* spec = letter == ':' ? nullptr : strchr(optstring, letter);
  if (!spec) {
    optvalue = nullptr;
    return '?';
  }
  if (spec[1] != ':') {
    if (*optpos == '\0') {
      optindex++;
      optpos = nullptr;
    }
    optvalue = nullptr;
    return letter;
  }
  // The value is the rest of this argument, as in "-idir", or the whole next one, as in "-i dir".
  optindex++;
  if (*optpos != '\0') {
    optvalue = optpos;
  } else if (optindex < count) {
    optvalue = args[optindex++];
  } else {
    optvalue = nullptr;
    return '?';
  }
  optpos = nullptr;
  return letter;
}
