#!/bin/sh
# Builds the ninja example with ninja and the host C compiler, then checks
# that touching a header rebuilds exactly the objects whose sources reach it
# and that a deleted header does not stop the build.
# usage: ninja_example.sh path/to/zarn path/to/examples/ninja
set -eu

zarn=$1
example=$2
ninja=${NINJA:-ninja}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$example" "$work/ninja"
cp -R "$example/../make" "$work/make"
mkdir "$work/bin"
ln -s "$zarn" "$work/bin/zarn"
PATH=$work/bin:$PATH
cd "$work/ninja"
rm -f calc ./*.o ./*.d .ninja_log .ninja_deps
(cd ../make && rm -f calc ./*.o deps.mk deps.tmp)

fail() {
	echo "ninja_example: $*" >&2
	exit 1
}

"$ninja" >/dev/null || fail "the first build failed"
[ "$(./calc '2 + 40')" = "2 + 40 = 42" ] || fail "calc gives a wrong sum"
"$ninja" -n | grep -q 'no work to do' || fail "calc is out of date right after a build"
[ -z "$(ls ./*.d 2>/dev/null)" ] || fail "depfiles are left behind"

printf '#define UNUSED 1\n' >../make/include/unused.h

# As in make_example.sh: inputs old, outputs newer, a marker between.
rebuilt() {
	touch -t 200001010000 ../make/*.c ../make/include/*.h
	touch -t 200001020000 ./*.o calc
	touch -t 200001030000 marker
	touch "$1"
	"$ninja" >&2 || fail "the build after touching $1 failed"
	got=
	for f in main.o parse.o util.o calc; do
		if [ "$f" -nt marker ]; then
			got="$got $f"
		fi
	done
	echo "${got# }"
}

status=0
while read -r file expect; do
	got=$(rebuilt "../make/$file")
	if [ "$got" != "$expect" ]; then
		echo "ninja_example: touching $file rebuilt \"$got\", expected \"$expect\"" >&2
		status=1
	fi
done <<'CASES'
include/util.h main.o parse.o util.o calc
include/parse.h main.o parse.o calc
include/token.h main.o parse.o calc
include/config.h main.o calc
include/debug.h util.o calc
include/unused.h
main.c main.o calc
CASES

# util.c includes debug.h only under #ifdef DEBUG: without it the build goes
# on, and util.o no longer depends on it.
rm ../make/include/debug.h
"$ninja" >&2 || fail "ninja stopped after include/debug.h was deleted"
"$ninja" -t deps util.o | grep -q debug.h && fail "util.o still depends on the deleted debug.h"
exit $status
