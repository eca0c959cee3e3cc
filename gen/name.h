// File names as make reads them: '$' is written "$$", and a name that make
// would read as syntax (a newline, '#', ':', '=', a space...) is refused
// before any of its rule is written.
#pragma once

#include <cstddef>
#include <string_view>

// No when make would read the name of a file, written as a dependency or as
// the source, as syntax or as something other than that file.
bool safename(std::string_view name);
[[noreturn]] void refusename(std::string_view name);
// Ends the run when make would misread the name.
void checkname(std::string_view name);
// The same for a target made of the template's text around a stem, as
// written (unix: under -u). The stem also may not hold '%', which would
// make the target a pattern, nor a drive letter when the template writes
// text before it; the target may not end in a grouped-target '&' or a
// backslash from the stem, nor take the form of make's special targets
// or directives. The template's own text is the user's and is not judged.
bool safetarget(std::string_view before, std::string_view stem, std::string_view after, bool unix);
// Ends the run, naming the source, when the target is not safe.
void checkstem(std::string_view before, std::string_view stem, std::string_view after, bool unix,
               const char* source);

// The number of '$' in a name: each is written twice.
size_t dollars(std::string_view name);
// Appends the name with each '$' doubled.
char* copyname(char* out, std::string_view name);
