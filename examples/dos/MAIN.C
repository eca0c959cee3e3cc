/* MAIN.C: reads items and prints them */
#include <stdio.h>
#include "inc\defs.h"
#include "util.h"

int main(void)
{
    byte items[MAX_ITEMS];
    int n;

    io_open();
    n = util_read(items, MAX_ITEMS);
    util_print(items, n);
    return 0;
}
