/* DEFS.H: common definitions */
#ifndef DEFS_H
#define DEFS_H

#define MAX_ITEMS 16
typedef unsigned char byte;

#endif
