#!/bin/bash
# Time zarn against the read-all floor and its peers on synthetic trees and
# on /usr/include, check zarn's dependency sets against gcc -MM, and write
# bench/RESULTS.md.
#
#   bench/run.sh [SIZE...]        default sizes: 200 2000 20000 100000
#
# Environment: SEED (1), ZARN (a zarn binary: skips the build), DOS_MAX
# (largest size that also gets an upper-case tree, 20000), DENSE (the sizes
# of the dense trees, the sizes given by default; "" for none), REAL (0
# skips the /usr/include tree), RESULTS (the file to write,
# bench/RESULTS.md).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=$here/out
seed=${SEED:-1}
dos_max=${DOS_MAX:-20000}
real=${REAL:-1}
results=${RESULTS:-$here/RESULTS.md}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200 2000 20000 100000)
dense=(${DENSE-${sizes[*]}})
ncpu=$(nproc)
res=$out/results
mkdir -p "$out" "$res"

log() { printf '== %s\n' "$*" >&2; }

# Tools: Debian packages, installed only when missing.
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v makedepend >/dev/null || need+=(xutils-dev)
[ -x /usr/bin/time ] || need+=(time)
command -v clang-scan-deps-14 >/dev/null || need+=(clang-tools-14)
command -v gcc >/dev/null || need+=(gcc)
if [ ${#need[@]} -gt 0 ]; then
	log "installing ${need[*]}"
	apt-get update -qq
	DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

# zarn: the committed HEAD (not a work tree that may be half edited), with
# the default preset's configuration, built in a directory of our own so it
# does not race other builds in build/default.
if [ -z "${ZARN:-}" ]; then
	rev=$(git -C "$root" rev-parse --short HEAD)
	log "building zarn at $rev"
	rm -rf "$out/src" && mkdir -p "$out/src"
	git -C "$root" archive HEAD | tar -x -C "$out/src"
	(cd "$out/src" && cmake --preset default -B "$out/build" -DZARN_TESTS=OFF >/dev/null &&
		cmake --build "$out/build" --target zarn >/dev/null)
	echo "$rev" >"$out/build/zarn.rev"
	ZARN=$out/build/zarn
fi
ZARN=$(realpath "$ZARN")
gcc -O2 -o "$out/floor" "$here/floor.c"
FLOOR=$out/floor

# Regenerate a tree when the generator or its arguments change.
gentree() { # dir size [--dos]
	local dir=$1 n=$2 stamp
	# The trees hold absolute paths (compile_commands.json): a moved tree is made again.
	stamp="$(sha1sum "$here/gentree.py" | cut -c1-12) $n $seed ${3:-} $dir"
	if [ -f "$dir/.stamp" ] && [ "$(cat "$dir/.stamp")" = "$stamp" ]; then
		return
	fi
	rm -rf "$dir"
	python3 "$here/gentree.py" --sources "$n" --seed "$seed" --out "$dir" ${3:-} >&2
	echo "$stamp" >"$dir/.stamp"
}

# The dense shape: every file has about 12 include lines and a source
# reaches about a hundred headers, so the rules are long and the cost grows
# with the words written rather than the files read.
gendense() { # dir size
	local dir=$1 n=$2 stamp
	stamp="$(sha1sum "$here/densetree.py" | cut -c1-12) $n $dir"
	if [ -f "$dir/.stamp" ] && [ "$(cat "$dir/.stamp")" = "$stamp" ]; then
		return
	fi
	rm -rf "$dir"
	python3 "$here/densetree.py" "$dir" --sources "$n" --headers $((n / 2)) --fanout 12 --seed 7 >/dev/null
	(cd "$dir" && find src -name '*.c' | LC_ALL=C sort >sources.rsp &&
		find src include -type f | LC_ALL=C sort >files.txt)
	echo "$stamp" >"$dir/.stamp"
}

# time_cmd tree name warmup runs command: hyperfine for the median and
# spread, then one /usr/bin/time -v run for the peak resident set.
time_cmd() {
	local tree=$1 name=$2 warm=$3 runs=$4 cmd=$5 dir=$res/$1
	mkdir -p "$dir"
	log "$tree: $name"
	printf '%s\n' "$cmd" >"$dir/$name.cmd"
	hyperfine -N --style none --ignore-failure --warmup "$warm" --runs "$runs" \
		-n "$name" --export-json "$dir/$name.json" "$cmd" >/dev/null
	set +e
	# shellcheck disable=SC2086 # the command is split into words on purpose
	/usr/bin/time -v $cmd >/dev/null 2>"$dir/$name.time"
	echo $? >"$dir/$name.rc"
	set -e
}

# makedepend handles at most MAXFILES files a process: find the largest
# batch of sources that every batch of the tree fits in.
mkdep_batch() { # flags...
	local b
	for b in 1500 1000 700 500 300 200 100 50 20 10; do
		if xargs -n $b makedepend -f- "$@" <sources.rsp >/dev/null 2>&1; then
			echo $b
			return
		fi
	done
	echo 5
}

# gcc -MM over the sources in order, in parallel chunks, for the check.
gcc_rules() { # out flags...
	local o=$1
	shift
	rm -rf .chunks && mkdir .chunks
	split -n l/$ncpu -d -a 3 sources.rsp .chunks/c
	ls .chunks/c* | xargs -P "$ncpu" -I{} sh -c 'f=$1; shift; gcc -MM "$@" "@$f" >"$f.d"' sh {} "$@"
	cat .chunks/c*.d >"$o"
	rm -rf .chunks
}

iflags="-i inc -i ext -i sys"
Iflags="-Iinc -Iext -Isys"
checks=$res/checks.txt
: >"$checks"
rm -rf "$res"/t* "$res"/d* "$res"/x* "$res"/usr

df -h "$out" | tail -1 | awk '{print "disk free: " $4}' >&2
for n in "${sizes[@]}"; do
	t=t$n
	gentree "$out/$t" "$n"
	cd "$out/$t"
	python3 "$here/checktree.py" "$out/$t" --expect expect.txt | tee -a "$checks" >&2

	# Same sets as gcc -MM (and the same order as the tree checker's walk).
	"$ZARN" -s $iflags @sources.rsp >zarn.d || echo "$t: zarn exited $?" | tee -a "$checks" >&2
	gcc_rules gcc.d $Iflags
	{
		printf '%s vs gcc -MM: ' "$t"
		python3 "$here/samedeps.py" sources.rsp zarn.d gcc.d || true
		printf '%s vs checktree order: ' "$t"
		python3 "$here/samedeps.py" --order --other-format lines sources.rsp zarn.d expect.txt || true
	} | tee -a "$checks" >&2

	per=$(((n + ncpu * 4 - 1) / (ncpu * 4)))
	[ $per -ge 8 ] || per=8
	mb=$(mkdep_batch $Iflags)
	mkdir -p "$res/$t" && echo "$mb" >"$res/$t/makedepend.batch"
	# Slow peers get fewer runs on the big trees; the fast commands before
	# them leave the page cache warm.
	if [ "$n" -le 2000 ]; then fw=3 fr=10 sw=1 sr=3 gw=1 gr=3
	elif [ "$n" -le 20000 ]; then fw=2 fr=10 sw=1 sr=3 gw=0 gr=2
	else fw=1 fr=5 sw=0 sr=2 gw=0 gr=0
	fi
	time_cmd $t floor $fw $fr "$FLOOR files.txt"
	time_cmd $t zarn $fw $fr "$ZARN -s $iflags @sources.rsp"
	time_cmd $t makedepend $fw $fr "xargs -a sources.rsp -n $mb makedepend -f- $Iflags"
	time_cmd $t "clang-scan-deps-j$ncpu" $sw $sr "clang-scan-deps-14 -compilation-database compile_commands.json -j $ncpu"
	time_cmd $t "gcc-MM-xargs-P$ncpu" $sw $sr "xargs -a sources.rsp -P $ncpu -n $per gcc -MM $Iflags"
	if [ $gr -gt 0 ]; then
		time_cmd $t gcc-MM $gw $gr "gcc -MM $Iflags @sources.rsp"
	fi
	rm -f zarn.d gcc.d

	if [ "$n" -le "$dos_max" ]; then
		d=d$n
		gentree "$out/$d" "$n" --dos
		cd "$out/$d"
		"$ZARN" -s $iflags @sources.rsp >zarn.d || echo "$d: zarn exited $?" | tee -a "$checks" >&2
		{
			printf '%s vs %s: ' "$d" "$t"
			(cd "$out/$t" && "$ZARN" -s $iflags @sources.rsp) >plain.d
			python3 "$here/samedeps.py" --order sources.rsp zarn.d plain.d || true
		} | tee -a "$checks" >&2
		rm -f zarn.d plain.d
		time_cmd $d floor $fw $fr "$FLOOR files.txt"
		time_cmd $d zarn $fw $fr "$ZARN -s $iflags @sources.rsp"
	fi
done

xiflags="-i include -i include/core -i include/util"
xIflags="-Iinclude -Iinclude/core -Iinclude/util"
for n in "${dense[@]}"; do
	x=x$n
	gendense "$out/$x" "$n"
	cd "$out/$x"
	"$ZARN" -s $xiflags @sources.rsp >zarn.d || echo "$x: zarn exited $?" | tee -a "$checks" >&2
	gcc_rules gcc.d $xIflags
	{
		printf '%s vs gcc -MM: ' "$x"
		python3 "$here/samedeps.py" sources.rsp zarn.d gcc.d || true
	} | tee -a "$checks" >&2
	rm -f zarn.d gcc.d
	per=$(((n + ncpu * 4 - 1) / (ncpu * 4)))
	[ $per -ge 8 ] || per=8
	if [ "$n" -le 2000 ]; then fw=3 fr=10 sw=1 sr=3
	elif [ "$n" -le 20000 ]; then fw=2 fr=10 sw=1 sr=3
	else fw=1 fr=5 sw=0 sr=2
	fi
	time_cmd $x floor $fw $fr "$FLOOR files.txt"
	time_cmd $x zarn $fw $fr "$ZARN -s $xiflags @sources.rsp"
	time_cmd $x "gcc-MM-xargs-P$ncpu" $sw $sr "xargs -a sources.rsp -P $ncpu -n $per gcc -MM $xIflags"
done

# A tree nobody here wrote: every header under /usr/include as a source.
# The peers get -nostdinc so they search only /usr/include, as zarn does,
# and -MG so a missing header does not end the file.
if [ "$real" != 0 ]; then
	u=$out/usr
	mkdir -p "$u"
	cd "$u"
	find /usr/include -name '*.h' -type f | LC_ALL=C sort >sources.rsp
	cp sources.rsp files.txt
	python3 - <<'EOF'
import json, os
srcs = open("sources.rsp").read().split()
json.dump([{"directory": os.getcwd(), "file": s,
            "arguments": ["clang", "-x", "c", "-nostdinc", "-I/usr/include",
                          "-c", s, "-o", "/dev/null"]} for s in srcs],
          open("compile_commands.json", "w"), indent=0)
EOF
	mb=$(mkdep_batch -I/usr/include)
	mkdir -p "$res/usr" && echo "$mb" >"$res/usr/makedepend.batch"
	per=$((($(wc -l <sources.rsp) + ncpu * 4 - 1) / (ncpu * 4)))
	time_cmd usr floor 2 10 "$FLOOR files.txt"
	time_cmd usr zarn 2 10 "$ZARN -i /usr/include @sources.rsp"
	time_cmd usr makedepend 1 5 "xargs -a sources.rsp -n $mb makedepend -f- -I/usr/include"
	time_cmd usr "clang-scan-deps-j$ncpu" 1 3 "clang-scan-deps-14 -compilation-database compile_commands.json -j $ncpu"
	time_cmd usr "gcc-MM-xargs-P$ncpu" 1 3 "xargs -a sources.rsp -P $ncpu -n $per gcc -MM -MG -nostdinc -x c -I/usr/include"
	time_cmd usr gcc-MM 0 2 "gcc -MM -MG -nostdinc -x c -I/usr/include @sources.rsp"
fi

cd "$root"
python3 "$here/report.py" "$res" "$results"
log "wrote $results"
