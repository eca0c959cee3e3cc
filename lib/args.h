// Response files: an argument @file stands for the words of that file.
#pragma once

#include <cstddef>
#include <vector>

// Replaces the first argument that begins with marker, and every argument
// after it, by the words of the file it names.
void fileargs(std::vector<const char*>& args, char marker);

// With no slots, counts the words of text. With slots, ends the words in
// place, stores the start of each of the first max words and returns how
// many were stored.
size_t splitargs(char* text, const char** slots, size_t max);
