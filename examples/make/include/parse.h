#ifndef PARSE_H
#define PARSE_H

/* token.h sits beside this header: zarn finds it through -i include. */
#include "token.h"

int parse_sum(const char *text, long *value);

#endif
