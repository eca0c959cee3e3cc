// What the Windows host's files share.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Ends the run for a failure of the system to read what the zarn path who
// needed: the message of a lack of memory, or "Imposible leer".
[[noreturn]] void win32failed(DWORD error, std::string_view who);

// A path as the "A" functions take it: the text as zarn holds it, with its
// NUL.
const char* syspath(std::string_view path);
