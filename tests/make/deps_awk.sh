#!/bin/sh
# Builds the make example with headers whose names make reads only through
# deps.awk's care: a '$' (zarn writes "$$"), a '%', a final '&', a name that
# is a lone "-", and names long enough for zarn to continue its rule on more
# lines. Each header, deleted, must have make compile util.c again and fail
# there, not stop with "No rule to make target"; put back, the build is done.
# usage: deps_awk.sh path/to/zarn path/to/examples/make
set -eu

ZARN=$1
export ZARN
example=$2
make=${MAKE:-make}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$example/." "$work"
cd "$work"
rm -f calc ./*.o ./*.d ./*.d.zarn ./*.d.new

fail() {
	echo "deps_awk: $*" >&2
	exit 1
}

long=a_header_whose_name_is_long_enough_to_fill_a_line
set -- 'a$b.h' 'x$$y.h' '%p.h' 'y&' '-' "it's.h" "${long}_1.h" "${long}_2.h"
for h; do
	: >"include/$h"
	printf '#include "%s"\n' "$h" >>util.c
done

"$make" -s || fail "the first build failed"
grep -q "^	include/${long}_2\.h" util.d || fail "util.d has no continued line: $(cat util.d)"
for h; do
	# The empty rule as zarn writes the name ('$' doubled), with '%' quoted
	# and a space before the ':' after a final '&'.
	rule=$(printf '%s' "$h" | sed 's/\$/$$/g; s/%/\\%/g; s/&$/\& /')
	grep -qxF "include/$rule:" util.d || fail "util.d has no empty rule for include/$h: $(cat util.d)"
done
"$make" -q calc || fail "calc is out of date right after a build"

for h; do
	mv "include/$h" away
	if "$make" -s >out.txt 2>&1; then
		fail "the build went on without include/$h: $(cat out.txt)"
	fi
	! grep -q 'No rule to make target' out.txt ||
		fail "make stopped at include/$h instead of compiling util.c: $(cat out.txt)"
	grep -q 'util\.c:[0-9]' out.txt || fail "no compile error for util.c without include/$h: $(cat out.txt)"
	mv away "include/$h"
	"$make" -s || fail "the build with include/$h back failed"
	"$make" -q calc || fail "calc is out of date with include/$h back"
done

# A listed header that is not a file under the name zarn wrote.
printf 'main.o: include/config.h include/gone$$x.h \\\n\tinclude/util.h \n' >t.zarn
if awk -f deps.awk t.zarn >t.out 2>t.err; then
	fail "deps.awk passed a rule with include/gone\$x.h, which is not there"
fi
[ "$(cat t.err)" = 'deps.awk: main.o: include/gone$x.h: no such file; zarn writes paths in lower case' ] ||
	fail "deps.awk did not name include/gone\$x.h: $(cat t.err)"
exit 0
