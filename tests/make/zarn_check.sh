#!/bin/sh
# Runs tools/zarn-check on a small tree where headers include their siblings
# by quoted names, and checks what it reports and its exit status.
# usage: zarn_check.sh path/to/zarn path/to/zarn-check
set -eu

ZARN=$1
export ZARN
check=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p lib/sub compat ext/inc src
# lib/list.h, lib/node.h and lib/sub/a.h include siblings; compat/posix.h
# steps up with "..". ext/Inc/Defs.h is written by zarn as ext/inc/defs.h:
# letter case is not a miss, nor is a header that only zarn lists. stdio.h
# is a system header.
printf '#include "lib/list.h"\n#include "compat/posix.h"\n#include <Defs.h>\n' >main.c
printf '#include <stdio.h>\nint main(void) { return 0; }\n' >>main.c
printf '#include "node.h"\n' >lib/list.h
printf '#include "sub/a.h"\n' >lib/node.h
printf '#include "b.h"\n' >lib/sub/a.h
: >lib/sub/b.h
printf '#include "../top.h"\n' >compat/posix.h
: >top.h
printf '#ifdef NEVER\n#include "never.h"\n#endif\n' >ext/inc/Defs.h
: >ext/inc/never.h
mv ext/inc ext/Inc
printf '#include "../lib/list.h"\n' >src/part.c
# A name made by a macro: no -i brings it in.
printf '#define HDR "top.h"\n#include HDR\n' >macro.c
printf '#include "nosuch.h"\n' >broken.c
# Through a linked directory: lnk/../b is deep/b, not b, which is there too.
mkdir -p deep/a deep/b b
ln -s deep/a lnk
printf '#include "../b/h.h"\n' >deep/a/s.c
printf '#include "g.h"\n' >deep/b/h.h
: >deep/b/g.h
: >b/g.h

# The table below, once with each C compiler there is.
compilers=cc
command -v clang >/dev/null 2>&1 && compilers="$compilers clang"
status=0
for CC in $compilers; do
export CC
# arguments | expected exit status | expected output, lines joined by ';'
while IFS='|' read -r args want expect; do
	# shellcheck disable=SC2086
	sh "$check" $args >"$work/out" 2>"$work/err" && rc=0 || rc=$?
	got=$(awk '{ printf "%s%s", (NR > 1 ? ";" : ""), $0 }' "$work/out")
	if [ "$rc" != "$want" ] || [ "$got" != "$expect" ]; then
		echo "zarn_check: CC=$CC zarn-check $args gave $rc \"$got\", expected $want \"$expect\"" >&2
		cat "$work/err" >&2
		status=1
	fi
	# Nothing on standard error but the failures, and never progress.
	if [ "$want" != 2 ] && [ -s "$work/err" ]; then
		echo "zarn_check: CC=$CC zarn-check $args wrote to standard error:" >&2
		cat "$work/err" >&2
		status=1
	fi
done <<'CASES'
-i ext/Inc main.c|1|main.c: lib/node.h lib/sub/a.h lib/sub/b.h compat/../top.h;agregar: -i compat -i lib -i lib/sub
-i ext/Inc -i lib -i lib/sub -i compat main.c|0|
-i ./ext/Inc -ilib -i lib/sub/../sub -i compat/ main.c|0|
-i ext/Inc -i lib main.c|1|main.c: lib/sub/b.h;agregar: -i lib/sub
src/part.c|1|src/part.c: src/../lib/node.h src/../lib/sub/a.h src/../lib/sub/b.h;agregar: -i lib -i lib/sub
-i lib -i lib/sub src/part.c|0|
macro.c|1|macro.c: top.h
-i ext/Inc -i lib -i compat macro.c main.c|1|macro.c: top.h;main.c: lib/sub/b.h;agregar: -i lib/sub;aun faltan en macro.c: top.h
broken.c macro.c|2|macro.c: top.h
lnk/s.c|1|lnk/s.c: lnk/../b/g.h;agregar: -i deep/b
-i deep/b lnk/s.c|0|
-i lnk/../b lnk/s.c|0|
-i b lnk/s.c|1|lnk/s.c: lnk/../b/g.h;agregar: -i deep/b;aun faltan en lnk/s.c: lnk/../b/g.h
-x main.c|2|
|2|
CASES
done

# Progress shows on a terminal once a run takes more than a second, never
# in a file: a compiler that takes 2 s over main.c makes the run that long,
# and script(1) gives it a terminal (where script or a terminal cannot be
# had, that half is left out).
cat >slowcc <<'EOF'
#!/bin/sh
case " $* " in
*" main.c "*) sleep 2 ;;
esac
exec cc "$@"
EOF
chmod +x slowcc
CC=$work/slowcc
export CC
args='-i ext/Inc -i lib -i lib/sub -i compat main.c'
# shellcheck disable=SC2086
sh "$check" $args >"$work/out" 2>"$work/err" || true
if [ -s "$work/out" ] || [ -s "$work/err" ]; then
	echo "zarn_check: a slow run wrote to a file:" >&2
	cat "$work/out" "$work/err" >&2
	status=1
fi
if command -v script >/dev/null 2>&1 && script -qec true /dev/null >/dev/null 2>&1 </dev/null; then
	script -qec "sh '$check' $args" /dev/null >"$work/tty" 2>&1 </dev/null && rc=0 || rc=$?
	if [ "$rc" != 0 ] || ! grep -q 'zarn-check: [01]/1 fuentes' "$work/tty"; then
		echo "zarn_check: no progress on a terminal (status $rc):" >&2
		cat -v "$work/tty" >&2
		status=1
	fi
fi
exit $status
