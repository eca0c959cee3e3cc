/*
 * Gives DEBUG builds a trace line on standard error.
 */
#ifndef DEBUG_H
#define DEBUG_H

#include <stdio.h>

#define TRACE(s) fprintf(stderr, "calc: trace: %s\n", (s))

#endif
