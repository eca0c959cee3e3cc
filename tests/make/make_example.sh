#!/bin/sh
# Builds the make example with make and the host C compiler, then checks that
# touching a header rebuilds exactly the objects whose sources reach it, and
# that new, deleted and renamed headers either rebuild what needs it or make
# the compile of each source that still includes them fail.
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
rm -f calc ./*.o ./*.d ./*.d.zarn ./*.d.new

name=make_example
build="$make -s"
keepgoing="$make -s -k"
inputs="./*.c include/*.h Makefile deps.awk"
outputs="./*.o calc"
depsof() {
	cat "${1%.o}.d"
}
. "$here/rebuilds.sh"

export ZARN="$zarn"
"$make" -s || fail "the first build failed"
[ "$(cat util.d)" = "util.o: include/util.h include/debug.h 
include/util.h:
include/debug.h:" ] || fail "util.d is not util.o's rule and an empty rule per header: $(cat util.d)"
sums "after the first build"
"$make" -q calc || fail "calc is out of date right after a build"

# A header nobody includes, made after the first build.
printf '#define UNUSED 1\n' >include/unused.h

checkrebuilds ""
checkchanges ""

# A first build with the capital letter there from the start: no object,
# no .d, and still the build stops on the name.
"$make" -s clean
buildfails "from nothing"
tokensmissing
exit $status
