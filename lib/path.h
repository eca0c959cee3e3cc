// Path helpers. Paths are byte strings in which '\', '/' and ':' end a
// directory component; every path built here is lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> dirpart(std::string_view path);
std::optional<std::string> setprefix(std::optional<std::string> prefix);
std::string makepath(const std::optional<std::string>& dir, std::string_view name);
bool samefile(std::string_view a, std::string_view b);
int pathcmp(std::string_view a, std::string_view b);
