/*
 * Checks and adds in one pass: parse_sum expects number and '+' in turn, pulling each from
 * next_token, which moves its text pointer along.
 */
#include <ctype.h>
#include "parse.h"
#include "util.h"

/* Reads one token at *p and moves *p past it. */
static struct token next_token(const char **p)
{
	struct token t = { TOKEN_END, 0 };

	while (isspace((unsigned char)**p))
		(*p)++;
	if (**p == '\0')
		return t;
	if (**p == '+') {
		(*p)++;
		t.kind = TOKEN_PLUS;
		return t;
	}
	if (isdigit((unsigned char)**p)) {
		t.kind = TOKEN_NUMBER;
		t.value = to_number(p);
		return t;
	}
	t.kind = TOKEN_BAD;
	return t;
}

int parse_sum(const char *text, long *value)
{
	struct token t;

	*value = 0;
	for (;;) {
		t = next_token(&text);
		/* Empty text and a trailing '+' both fail here: "1 +" yields TOKEN_END where a number is
		   due. */
		if (t.kind != TOKEN_NUMBER)
			return -1;
		*value += t.value;
		t = next_token(&text);
		if (t.kind == TOKEN_END)
			return 0;
		if (t.kind != TOKEN_PLUS)
			return -1;
	}
}
