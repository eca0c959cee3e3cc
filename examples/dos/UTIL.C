/* UTIL.C */
#include <stdlib.h>
#include "util.h"
#include "defs.h"
#include "inc/io.h"

int util_read(byte *items, int max)
{
    int n = 0, c;

    while (n < max && (c = io_get()) >= 0)
        items[n++] = (byte)c;
    return n;
}

void util_print(const byte *items, int n)
{
    int i;

    for (i = 0; i < n; i++)
        io_put(items[i]);
}
