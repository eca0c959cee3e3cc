// Path helpers. Paths are byte strings in which '\', '/' and ':' end a
// directory component; every path built here is lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The directory part of a path, without its last separator unless that is
// the root or follows a drive; none when there is no directory part.
std::optional<std::string_view> dirview(std::string_view path);
// What makepath puts before a name in a directory: the directory lower-
// cased and a '\' unless it ends in a separator. The directory of a
// wildcard pattern (afterdrive) also keeps a drive's ':' without one, so
// that "c:*.c" matches stay relative to the drive.
std::string pathbase(std::string_view dir, bool afterdrive = false);
// base and then name lower-cased, in out, a buffer the caller reuses.
std::string_view joinlower(std::string& out, std::string_view base, std::string_view name);
// The path of a name in a directory (none: the name alone), lower-cased.
std::string makepath(const std::optional<std::string>& dir, std::string_view name);
