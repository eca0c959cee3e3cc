/*
 * The tokens parse_sum reads; value carries meaning only for TOKEN_NUMBER.
 */
#ifndef TOKEN_H
#define TOKEN_H

enum token_kind { TOKEN_END, TOKEN_NUMBER, TOKEN_PLUS, TOKEN_BAD };

struct token {
	enum token_kind kind;
	long value;
};

#endif
