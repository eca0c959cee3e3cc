// The rule writer: one rule line per source and the summary lines, broken
// with a backslash continuation so that a line stays within 75 columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern int64_t column;

// Starts a new line count.
void putword();
// Writes a word and one space, breaking the line before it if it would
// reach the last column.
void putword(std::string_view word);
void putrule(const char* source);
void putsummary(const char* name, const char* separator);

std::string_view stem(std::string_view path);

// The -t value is a template, never a printf format: "%s" takes the stem,
// "%%" writes one '%'. Yes when the value is one that can be used.
bool checkformat(const char* format);
// Builds the target with each '$' of the stem doubled; returns where the
// stem begins in it, or npos when the template has no "%s".
size_t formattarget(const char* format, std::string_view stem, std::string& out);
