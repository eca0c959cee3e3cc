/*
 * Supplies the sum that main works out when given no argument.
 */
#ifndef CONFIG_H
#define CONFIG_H

#define DEFAULT_INPUT "1 + 2 + 3"

#endif
