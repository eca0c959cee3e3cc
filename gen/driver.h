#pragma once

// The whole run: expands a response file, reads the options, expands the
// source patterns, writes a rule per source and the summary lines. Ends the
// process.
[[noreturn]] void run(int argc, char** argv);
