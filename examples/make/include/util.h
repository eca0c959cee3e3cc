/*
 * Declares the fatal exit and the digit reader shared by the calculator.
 */
#ifndef UTIL_H
#define UTIL_H

void fail(const char *what, const char *text);
long to_number(const char **p);

#endif
