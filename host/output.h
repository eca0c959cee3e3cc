// What the shared output (output.cc) takes from each host's own: writing
// the bytes to standard output (1) or standard error (2), and the end of
// the process.
#pragma once

#include <cstddef>

// Every byte, or false for a write error. On Windows each '\n' goes out as
// CR LF.
bool syswrite(int stream, const char* p, size_t n);
[[noreturn]] void sysexit(int status);
