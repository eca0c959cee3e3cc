// Mapping zarn paths to host paths, on the POSIX host only: Windows matches
// names without regard to case itself. A directory is mapped one component at
// a time; a component is the entry of exactly that name when there is one,
// else the first entry equal to it ignoring ASCII case. Each directory is
// listed once for the run, and the listings answer both lookups.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

// An entry of a listing. Its name, and after it the name lower-cased, are
// kept in the listing's text.
struct direntry {
  size_t at;           // offset of the name in dirlist::text
  size_t len;          // length of the name
  size_t hash;         // of the lower-cased name
  size_t samelower;    // next entry with the same lower-cased name, or dirlist::noentry
  unsigned char type;  // d_type from the listing
  signed char normal;  // -1 not yet known, else 0 or 1
  // The node of the directory it names, once mapped: every spelling of
  // the entry leads to that one node, so the directory is listed once.
  struct dirnode* node = nullptr;
};

// A directory's entries, with an index by lower-cased name. Of the names
// equal ignoring case the index leads to the first in byte order, and
// samelower chains the others. The index is its own, not a strindex: it
// groups the entries whose lower-cased names are equal, and it is built
// once per listing over names already in the listing's text, which a
// strindex would copy again into chunks of its own. It hashes with the
// string tables' hash (base/hash.h).
struct dirlist {
  static constexpr size_t noentry = size_t(-1);

  std::string text;
  std::vector<direntry> entries;
  std::vector<size_t> slots;  // entry index + 1, or 0 for an empty slot
  size_t mask = 0;

  std::string_view name(const direntry& e) const { return {text.data() + e.at, e.len}; }
  std::string_view lower(const direntry& e) const { return {text.data() + e.at + e.len, e.len}; }
  // The first in byte order of the entries equal to name ignoring case, or
  // noentry.
  size_t group(std::string_view name) const;
};

// A directory as zarn names it. Each node keeps only its own component, so
// that a path of many components costs memory in its length, not in the
// square of it.
struct dirnode {
  dirnode* parent = nullptr;
  std::string name;      // the host's name for this component
  bool missing = false;  // known not to exist
  bool listed = false;
  std::unique_ptr<dirlist> list;
  // The host path, empty for the current directory, else ending in '/';
  // kept only for the directories that paths are mapped under.
  std::string hostdir;
  bool hostdirknown = false;
};

// A zarn path mapped: its directory and the host's name of its last
// component. name lies in the listing, or else in the path mapped.
struct mapped {
  dirnode* dir;
  std::string_view name;
  bool missing;     // known not to exist
  direntry* entry;  // the listed entry, when the directory was listed
};

// The node of a directory text (drive gone, '/' separators, ending in '/'
// or empty for the current directory). who is the zarn path that needs it,
// named if a listing fails.
dirnode* mapdir(std::string_view dir, std::string_view who);
// The listing of a directory, read once, or null when it cannot be listed
// (permission denied, or it does not exist). Any other failure ends the run.
dirlist* listdir(dirnode* dir, std::string_view who);
// Ends the run for a failure to read what a lookup of the zarn path who
// needed: the message of a lack of memory, or "Imposible leer".
[[noreturn]] void lookupfailed(int error, std::string_view who);
// The host's answer on whether a host path names anything, links
// followed. Where it cannot be reached (absent, not a directory on the way,
// a link loop, permission denied) it does not exist. A path the host
// refuses as too long (ENAMETOOLONG) exists, of a kind not known: st is
// zeroed, st_mode 0. Any other failure ends the run, for it must not pass
// for a missing file.
bool hoststat(const char* host, std::string_view who, struct stat& st);
// False for a path too long for the host, which is not mapped: its host
// path is hosttext's, which the host refuses. who is the path named if a
// listing fails, the path itself by default.
bool mappath(std::string_view path, mapped& m);
bool mappath(std::string_view path, std::string_view who, mapped& m);
// mappath for a path whose directory's node is needed only if the path
// exists: under a directory known missing, m.dir is one node that stands
// for them all, and no node is made for the directory.
bool probepath(std::string_view path, std::string_view who, mapped& m);
// A zarn path as the host writes it: drive gone, '\' turned into '/'.
std::string hosttext(std::string_view path);
void hosttext(std::string_view path, std::string& out);
// Forgets every mapping and listing.
void mapreset();
