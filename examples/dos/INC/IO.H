/* IO.H: the console */
#ifndef IO_H
#define IO_H
#include "defs.h"

void io_open(void);
int io_get(void);
void io_put(byte b);

#endif
