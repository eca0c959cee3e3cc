/*
 * Ends the program on errors and reads decimal digits.
 */
#include <stdio.h>
#include <stdlib.h>
#include "util.h"
#ifdef DEBUG
#include "debug.h"
#endif

void fail(const char *what, const char *text)
{
#ifdef DEBUG
	TRACE(text);
#endif
	fprintf(stderr, "calc: %s: %s\n", what, text);
	exit(1);
}

long to_number(const char **p)
{
	long n = 0;

	/* For "12+", n goes 1, 12 and *p stops at '+'. */
	while (**p >= '0' && **p <= '9') {
		n = n * 10 + (**p - '0');
		(*p)++;
	}
	return n;
}
