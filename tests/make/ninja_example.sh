#!/bin/sh
# Builds the ninja example with ninja and the host C compiler, then checks
# that touching a header rebuilds exactly the objects whose sources reach it,
# and that new, deleted and renamed headers either rebuild what needs it or
# make the compile of each source that still includes them fail.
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
(cd ../make && rm -f calc ./*.o ./*.d ./*.d.zarn ./*.d.new)

name=ninja_example
build=$ninja
keepgoing="$ninja -k 0"
inputs="../make/*.c ../make/include/*.h ../make/deps.awk"
outputs="./*.o calc"
depsof() {
	"$ninja" -t deps "$1"
}
. "$here/rebuilds.sh"

"$ninja" >/dev/null || fail "the first build failed"
sums "after the first build"
"$ninja" -n | grep -q 'no work to do' || fail "calc is out of date right after a build"
[ -z "$(ls ./*.d 2>/dev/null)" ] || fail "depfiles are left behind"

printf '#define UNUSED 1\n' >../make/include/unused.h

checkrebuilds ../make/
checkchanges ../make/

# A first build with the capital letter there from the start: no object,
# no dependency log, and still the build stops on the name.
"$ninja" -t clean >/dev/null
rm -f .ninja_log .ninja_deps
buildfails "from nothing"
tokensmissing
exit $status
