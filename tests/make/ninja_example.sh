#!/bin/sh
# Builds the ninja example with ninja and the host C compiler, then checks
# that touching a header rebuilds exactly the objects whose sources reach it
# and that a deleted header does not stop the build.
# usage: ninja_example.sh path/to/zarn path/to/examples/ninja
set -eu

zarn=$1
example=$2
ninja=${NINJA:-ninja}

here=$(cd "$(dirname "$0")" && pwd)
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

name=ninja_example
build=$ninja
inputs="../make/*.c ../make/include/*.h"
outputs="./*.o calc"
. "$here/rebuilds.sh"

"$ninja" >/dev/null || fail "the first build failed"
[ "$(./calc '2 + 40')" = "2 + 40 = 42" ] || fail "calc gives a wrong sum"
"$ninja" -n | grep -q 'no work to do' || fail "calc is out of date right after a build"
[ -z "$(ls ./*.d 2>/dev/null)" ] || fail "depfiles are left behind"

printf '#define UNUSED 1\n' >../make/include/unused.h

checkrebuilds ../make/

# util.c includes debug.h only under #ifdef DEBUG: without it the build goes
# on, and util.o no longer depends on it.
rm ../make/include/debug.h
"$ninja" >&2 || fail "ninja stopped after include/debug.h was deleted"
"$ninja" -t deps util.o | grep -q debug.h && fail "util.o still depends on the deleted debug.h"
exit $status
