// Path helpers. Paths are byte strings in which '\', '/' and ':' end a
// directory component; every path built here is lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> dirpart(std::string_view path);
// The same as a view of path, without a copy.
std::optional<std::string_view> dirview(std::string_view path);
std::optional<std::string> setprefix(std::optional<std::string> prefix);
std::string makepath(const std::optional<std::string>& dir, std::string_view name);
// Yes when the absolute forms of both paths can be made and are equal
// under pathcmp, and, where either holds "..", the host files are one.
// The tool itself no longer calls these: its scanner keeps a class per
// form and file (gen/scan.cc) that gives the same answers without
// comparing each path with every one listed. They are kept as the plain
// rule that the reference scanner of the tests checks the cached one
// against.
bool samefile(std::string_view a, std::string_view b);
// 0 when the texts are equal with '\' and '/' counted as one character,
// else the difference of the first two that differ, as signed bytes.
int pathcmp(std::string_view a, std::string_view b);
