#!/bin/sh
# Builds the make example with make and the host C compiler, then checks that
# touching a header rebuilds exactly the objects whose sources reach it, and
# that deps.mk follows new, deleted and renamed headers by itself.
# usage: make_example.sh path/to/zarn path/to/examples/make
set -eu

zarn=$1
example=$2
make=${MAKE:-make}

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$example/." "$work"
cd "$work"
rm -f calc ./*.o deps.mk deps.tmp

name=make_example
build="$make -s"
inputs="./*.c include/*.h Makefile"
outputs="./*.o calc deps.mk"
. "$here/rebuilds.sh"

export ZARN="$zarn"
"$make" -s || fail "the first build failed"
grep -q '^util\.o deps\.mk: util\.c include/util\.h include/debug\.h *$' deps.mk ||
	fail "deps.mk has no rule for util.o and itself"
[ "$(./calc '2 + 40')" = "2 + 40 = 42" ] || fail "calc gives a wrong sum"
"$make" -q calc || fail "calc is out of date right after a build"

# A header nobody includes, made after "make depend".
printf '#define UNUSED 1\n' >include/unused.h

checkrebuilds ""

# A new include line: deps.mk is written again, and the new header counts.
printf '#define EXTRA 1\n' >include/extra.h
printf '#include "extra.h"\n' >>util.c
[ "$(rebuilt util.c)" = "util.o calc" ] || fail "editing util.c did not rebuild util.o"
[ "$(rebuilt include/extra.h)" = "util.o calc" ] ||
	fail "a header added to util.c does not rebuild util.o"

# A header deleted: util.c includes debug.h only under #ifdef DEBUG, so the
# build goes on without it, and make must not stop at the stale deps.mk.
rm include/debug.h
touch -t 200001020000 deps.mk ./*.o calc
"$make" -s || fail "make stopped after include/debug.h was deleted"
! grep -q debug.h deps.mk || fail "deps.mk still lists the deleted include/debug.h"

# A header renamed, and the line that includes it changed to match.
mv include/token.h include/tokens.h
sed 's/"token\.h"/"tokens.h"/' include/parse.h >parse.tmp && mv parse.tmp include/parse.h
"$make" -s || fail "make stopped after include/token.h was renamed"
grep -q tokens.h deps.mk || fail "deps.mk does not list the renamed include/tokens.h"
[ "$(rebuilt include/tokens.h)" = "main.o parse.o calc" ] ||
	fail "the renamed header does not rebuild main.o and parse.o"
[ "$(./calc '1 + 1')" = "1 + 1 = 2" ] || fail "calc gives a wrong sum after the changes"

# A header with a capital letter: zarn lists it in lower case, a name make
# cannot find here, so make must stop with that name, not loop.
mv include/tokens.h include/Tokens.h
sed 's/"tokens\.h"/"Tokens.h"/' include/parse.h >parse.tmp && mv parse.tmp include/parse.h
if timeout 60 "$make" -s >out.txt 2>&1; then
	fail "make went on though deps.mk names include/tokens.h, which is not there"
fi
grep -q "No rule to make target 'include/tokens.h'" out.txt ||
	fail "make did not stop at include/tokens.h: $(cat out.txt)"
exit $status
