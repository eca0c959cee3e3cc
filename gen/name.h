// File names as make reads them: '$' is written "$$", and a name that make
// would read as syntax (a newline, '#', ':', '=', a space...) is refused
// before any of its rule is written.
#pragma once

#include <cstddef>
#include <string_view>

// No when make would read the name as syntax.
bool safename(std::string_view name);
[[noreturn]] void refusename(std::string_view name);
// Ends the run when make would misread the name.
void checkname(std::string_view name);
// The stem also may not hold '%', which would make the target a pattern,
// nor a drive letter when the template writes text before it. The message
// names the source.
void checkstem(std::string_view stem, bool textbefore, const char* source);

// The number of '$' in a name: each is written twice.
size_t dollars(std::string_view name);
// Appends the name with each '$' doubled.
char* copyname(char* out, std::string_view name);
