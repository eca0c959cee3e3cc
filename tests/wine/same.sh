#!/bin/sh
# zarn.exe under Wine writes what the Linux zarn writes: the same rules with
# each LF as CR LF, the same messages (also with CR LF) and the same
# status, on examples/dos and on a generated DOS tree of 200 sources, run
# as bench/run.sh runs zarn on its DOS trees.
#   same.sh LINUX_ZARN ZARN_EXE WINE WINEPREFIX PYTHON SOURCE_DIR WORK_DIR
set -eu
linux=$1 exe=$2 wine=$3 src=$6 work=$7
export WINEPREFIX="$4" WINEDEBUG=-all
python=$5
rm -rf "$work"
mkdir -p "$work"
fail=0

# compare NAME DIR ARGS...: both runs from DIR.
compare() {
	name=$1 dir=$2
	shift 2
	set +e
	(cd "$dir" && "$linux" "$@") >"$work/$name.out" 2>"$work/$name.err"
	echo $? >"$work/$name.status"
	(cd "$dir" && "$wine" "$exe" "$@") >"$work/$name.exe.out" 2>"$work/$name.exe.err"
	echo $? >"$work/$name.exe.status"
	set -e
	for s in out err; do
		sed 's/$/\r/' "$work/$name.$s" >"$work/$name.crlf.$s"
		if ! cmp -s "$work/$name.crlf.$s" "$work/$name.exe.$s"; then
			echo "$name: standard $s differs (Linux with CR LF, then zarn.exe):"
			diff "$work/$name.crlf.$s" "$work/$name.exe.$s" | head -20
			fail=1
		fi
	done
	if ! cmp -s "$work/$name.status" "$work/$name.exe.status"; then
		echo "$name: status $(cat "$work/$name.status") on Linux, $(cat "$work/$name.exe.status") from zarn.exe"
		fail=1
	fi
	echo "$name: $(wc -l <"$work/$name.out") lines, status $(cat "$work/$name.status")"
}

compare dos "$src/examples/dos" -s -i INC '*.c'
compare dos-all "$src/examples/dos" -s -a todo -v OBJS -t 'obj\%s.obj' -i INC '*.C'
compare dos-complete "$src/examples/dos" -c -i INC '*.c'
compare dos-unix "$src/examples/dos" -u -s -i inc MAIN.C util.c

"$python" "$src/bench/gentree.py" --sources 200 --seed 1 --out "$work/d200" --dos >/dev/null
iflags="-i inc -i ext -i sys"
# shellcheck disable=SC2086
compare d200 "$work/d200" -s $iflags @sources.rsp
# shellcheck disable=SC2086
compare d200-complete "$work/d200" -c $iflags @sources.rsp
exit $fail
