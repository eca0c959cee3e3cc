// Directory listings, read once per directory for the run.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct dirent_ {
  std::string name;
  std::string lower;
  unsigned char type;  // d_type from the listing
  signed char normal;  // -1 not yet known, else 0 or 1
  size_t samelower;    // next entry with the same lower-cased name, or none
};

struct dirlist {
  std::vector<dirent_> entries;  // in byte order of the name
  std::unordered_map<std::string_view, size_t> byname;
  std::unordered_map<std::string_view, size_t> bylower;  // first in byte order
};

// The listing of a host directory ("" is the current one), or null when it
// cannot be read.
dirlist* listdir(const std::string& dir);

std::string asciilower(std::string_view s);

// A zarn path mapped to a host path. Where the directory holding a
// component could be listed, missing tells that the component is not
// there, and entry is the component's entry when it is.
struct hostfile {
  std::string path;
  bool missing = false;
  const dirent_* entry = nullptr;
};

hostfile mapfile(std::string_view path);
