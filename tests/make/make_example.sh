#!/bin/sh
# Builds the make example with make and the host C compiler, then checks that
# touching a header rebuilds exactly the objects whose sources reach it.
# usage: make_example.sh path/to/zarn path/to/examples/make
set -eu

zarn=$1
example=$2
make=${MAKE:-make}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$example/." "$work"
cd "$work"
rm -f calc ./*.o deps.mk deps.tmp

fail() {
	echo "make_example: $*" >&2
	exit 1
}

"$make" -s depend ZARN="$zarn" || fail "make depend failed"
grep -q '^OBJS *= *main\.o parse\.o util\.o *$' deps.mk ||
	fail "deps.mk has no OBJS line listing every object"
"$make" -s || fail "the first build failed"
[ "$(./calc '2 + 40')" = "2 + 40 = 42" ] || fail "calc gives a wrong sum"
"$make" -q calc || fail "calc is out of date right after a build"

# A header nobody includes, made after "make depend".
printf '#define UNUSED 1\n' >include/unused.h

# Sources and headers old, build output newer, a marker between that and now:
# whatever make rebuilds after touching a header is newer than the marker.
# Fixed times keep this independent of the file system's clock resolution.
rebuilt() {
	touch -t 200001010000 ./*.c include/*.h
	touch -t 200001020000 ./*.o calc
	touch -t 200001030000 marker
	touch "$1"
	"$make" -s >&2 || fail "the build after touching $1 failed"
	got=
	for f in main.o parse.o util.o calc; do
		if [ "$f" -nt marker ]; then
			got="$got $f"
		fi
	done
	echo "${got# }"
}

# header, then the files it must rebuild. debug.h is included only under
# #ifdef DEBUG, which zarn does not interpret, so util.o depends on it anyway.
status=0
while read -r header expect; do
	got=$(rebuilt "$header")
	if [ "$got" != "$expect" ]; then
		echo "make_example: touching $header rebuilt \"$got\", expected \"$expect\"" >&2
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
exit $status
