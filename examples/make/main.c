/*
 * Prints the sum held in the first argument or DEFAULT_INPUT; fail exits on bad text.
 */
#include <stdio.h>
#include "config.h"
#include "parse.h"
#include "util.h"

int main(int argc, char **argv)
{
	const char *text = argc > 1 ? argv[1] : DEFAULT_INPUT;
	long value;

	if (parse_sum(text, &value) != 0)
		fail("not a sum of numbers", text);
	printf("%s = %ld\n", text, value);
	return 0;
}
