/* UTIL.H: reading and printing items */
#ifndef UTIL_H
#define UTIL_H
#include <io.h>

int util_read(byte *items, int max);
void util_print(const byte *items, int n);

#endif
