# Shared by make_example.sh and ninja_example.sh, sourced after the example
# is built once. The caller sets name (for messages), build (the build
# command), inputs and outputs (file patterns, old and new).

fail() {
	echo "$name: $*" >&2
	exit 1
}

# Inputs old, build output newer, a marker between that and now: whatever
# the build remakes after one file is touched is newer than the marker.
# Fixed times keep this independent of the file system's clock resolution.
rebuilt() {
	# shellcheck disable=SC2086 # the patterns are meant to be expanded
	touch -t 200001010000 $inputs
	# shellcheck disable=SC2086
	touch -t 200001020000 $outputs
	touch -t 200001030000 marker
	touch "$1"
	$build >&2 || fail "the build after touching $1 failed"
	got=
	for f in main.o parse.o util.o calc; do
		if [ "$f" -nt marker ]; then
			got="$got $f"
		fi
	done
	echo "${got# }"
}

# Touches each file of the example (below the directory given) in turn and
# sets status to 1 where the build remakes other than exactly what depends
# on it. debug.h is included only under #ifdef DEBUG, which zarn does not
# interpret, so util.o depends on it anyway.
checkrebuilds() {
	status=0
	while read -r file expect; do
		got=$(rebuilt "$1$file")
		if [ "$got" != "$expect" ]; then
			echo "$name: touching $file rebuilt \"$got\", expected \"$expect\"" >&2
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
}
