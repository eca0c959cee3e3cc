#!/bin/bash
# Where zarn's time goes on one generated tree: user and system time, the
# system calls it makes, and the functions its instructions are spent in.
# Writes bench/out/profile.md, which report.py adds to RESULTS.md.
#
#   bench/profile.sh [SIZE]      default 20000; run bench/run.sh SIZE first
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=$here/out
n=${1:-20000}
zarn=$(realpath "${ZARN:-$out/build/zarn}")
tree=$out/t$n
[ -f "$tree/sources.rsp" ] || { echo "profile: no tree $tree; run bench/run.sh $n" >&2; exit 1; }
for p in valgrind strace; do
	command -v $p >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $p >/dev/null
done
cd "$tree"
args=(-s -i inc -i ext -i sys @sources.rsp)
"$zarn" "${args[@]}" >/dev/null
/usr/bin/time -f '%e s elapsed, %U s user, %S s system, %M KiB max RSS' \
	"$zarn" "${args[@]}" 2>"$out/profile.time" >/dev/null
strace -c -f -o "$out/profile.strace" "$zarn" "${args[@]}" >/dev/null
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
	"$zarn" "${args[@]}" >/dev/null 2>"$out/callgrind.log"
callgrind_annotate --inclusive=no "$out/callgrind.out" 2>/dev/null >"$out/profile.self"
callgrind_annotate --inclusive=yes "$out/callgrind.out" 2>/dev/null >"$out/profile.incl"

# Function lines look like "1,234,567 (12.34%)  file:function [object]".
top() {
	grep -E '^ *[0-9,]+ \( *[0-9.]+%\) ' "$1" | grep -v 'PROGRAM TOTALS' |
		sed -E 's/ \[[^]]*\]$//; s#/[^ ]*/out/src/##; s#/[^ ]*/main/##' |
		sed -E 's/std::basic_string_view<char, std::char_traits<char> >/string_view/g;
			s/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/string/g' |
		awk -v n="$2" 'NR <= n'
}
{
	echo "## Profile: zarn on t$n"
	echo
	echo "Made by \`bench/profile.sh $n\`. $(cat "$out/profile.time")."
	echo "Instructions counted by callgrind: $(grep -E 'PROGRAM TOTALS' "$out/profile.self" | awk '{print $1}')."
	echo
	echo "System calls (strace -c), by time:"
	echo
	echo '```'
	awk 'NR <= 14' "$out/profile.strace"
	echo '```'
	echo
	echo "Instructions by function, self (callgrind):"
	echo
	echo '```'
	top "$out/profile.self" 20
	echo '```'
	echo
	echo "Instructions by function, inclusive (callgrind):"
	echo
	echo '```'
	top "$out/profile.incl" 20
	echo '```'
} >"$out/profile.md"
echo "profile: wrote $out/profile.md" >&2
