// Directory listings, read once per directory for the run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/strmap.h"
#include <vector>

struct dirent_ {
  std::string name;
  std::string lower;
  unsigned char type;  // d_type from the listing
  signed char normal;  // -1 not yet known, else 0 or 1
  size_t samelower;    // next entry with the same lower-cased name, or none
};

struct dirlist {
  std::vector<dirent_> entries;
  std::unordered_map<std::string_view, size_t> byname;
  std::unordered_map<std::string_view, size_t> bylower;  // first in byte order
};

// A directory as zarn names it, mapped to the host one component at a
// time. Each node keeps only its own component, so that a path of many
// components costs memory in its length, not in the square of it.
struct dirnode {
  dirnode* parent = nullptr;
  std::string name;      // the host's name for this component
  bool missing = false;  // known not to exist
  bool listed = false;
  std::unique_ptr<dirlist> list;
  strmap<std::unique_ptr<dirnode>> children;  // by the component as written

  // The host path: empty for the current directory, else ending in '/'.
  std::string path() const;
  // The same, kept for the directories that paths are mapped under (not for
  // every directory above them, which would cost the square of the depth).
  std::string hostdir;
  bool hostdirknown = false;
};

// A zarn path as the host writes it: drive gone, '\\' turned into '/'.
std::string hosttext(std::string_view path);

// The node of a directory text (drive gone, '/' separators, ending in '/'
// or empty for the current directory).
dirnode* mapdir(std::string_view dir);

// The listing of a directory, read once, or null when it cannot be read.
dirlist* listdir(dirnode* dir);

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
