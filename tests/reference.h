// The plain forms of rules that the tool carries out faster or in pieces.
// They are the reference the tests check the tool's own code against, and
// nothing in the tool calls them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "lib/strlist.h"

// The directory part of a path: up to its last '\', '/' or ':', without a
// last separator unless it is the root or follows a drive.
std::optional<std::string> dirpart(std::string_view path);
// The path makepath builds while a prefix is set, as the wildcard search
// does with the pattern's directory: the prefix, a '\' unless it ends in a
// separator or a drive's ':', the directory and its '\', the name; all of
// it lower-cased.
std::string prefixedpath(const std::optional<std::string>& prefix, const std::optional<std::string>& dir,
                         std::string_view name);
// 0 when the texts are equal with '\' and '/' counted as one character,
// else the difference of the first two that differ, as signed bytes.
int pathcmp(std::string_view a, std::string_view b);
// Yes when the absolute forms of both paths can be made and are equal
// under pathcmp, and, where either holds "..", the host files are one: the
// comparison that the scanner's classes answer for every path listed.
bool samefile(std::string_view a, std::string_view b);

// Releases every node and its text.
void listclear(strlist& list);
// An allocation that never hands a failure back: it ends the run with
// "domalloc: memoria insuficiente", as a failed allocation anywhere in
// the tool does.
void* domalloc(size_t size);

// Writes a file name as the rule writer does: each '$' written "$$".
void putname(std::string_view name);

// A file as DOS text mode reads it: every CR dropped and the text ended at
// the first Ctrl-Z. The first form works in place and gives the length
// left.
size_t dostext(char* text, size_t len);
void dostext(std::string& text);
readstatus readtext(const char* path, std::string& out);
// Yes when anything exists at the path.
bool hostexists(const char* path);
