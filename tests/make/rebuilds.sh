# Shared by make_example.sh and ninja_example.sh, sourced after the example
# is built once. The caller sets name (for messages), build (the build
# command), keepgoing (the same, going on past a failed step), inputs and
# outputs (file patterns, old and new), and defines depsof, which prints the
# dependencies that the build keeps for the object given.

fail() {
	echo "$name: $*" >&2
	exit 1
}

# Inputs old, build output newer, a marker between that and now: whatever
# the build remakes after one file is touched is newer than the marker.
# Fixed times keep this independent of the file system's clock resolution.
settimes() {
	# shellcheck disable=SC2086 # the patterns are meant to be expanded
	touch -t 200001010000 $inputs
	# shellcheck disable=SC2086
	touch -t 200001020000 $outputs
	touch -t 200001030000 marker
}

remade() {
	got=
	for f in main.o parse.o util.o calc; do
		if [ "$f" -nt marker ]; then
			got="$got $f"
		fi
	done
	echo "${got# }"
}

# Runs the command given, then the build, and prints what the build remade.
after() {
	settimes
	"$@"
	$build >&2 || fail "the build after \"$*\" failed"
	remade
}

rebuilt() {
	after touch "$1"
}

# Runs the build twice, going on past failed steps: both runs must fail (a
# failure that is not repeated would leave the build broken with nothing to
# do), and neither may stop at a missing file that it has no rule for: the
# compile must say what is wrong. The second run's output is left in out.txt.
buildfails() {
	for run in first second; do
		if $keepgoing >out.txt 2>&1; then
			fail "the $run build $1 did not fail: $(cat out.txt)"
		fi
		if grep -q -e 'No rule to make target' -e 'no known rule to make it' out.txt; then
			fail "the $run build $1 stopped at a missing file: $(cat out.txt)"
		fi
	done
}

# Runs the command given, then buildfails; the builds must remake nothing.
failing() {
	settimes
	"$@"
	buildfails "after \"$*\""
	[ -z "$(remade)" ] || fail "a failed build after \"$*\" remade $(remade)"
}

# After buildfails: the compiler's error names each source given (below the
# directory that is the first argument).
compilefailed() {
	dir=$1
	shift
	for src; do
		grep -q "$dir$src:[0-9]" out.txt ||
			fail "no compile error names $src: $(cat out.txt)"
	done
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

# Edits files in place with the sed script given.
subst() {
	script=$1
	shift
	for f; do
		sed "$script" "$f" >subst.tmp
		mv subst.tmp "$f"
	done
}

append() {
	printf '%s\n' "$2" >>"$1"
}

# Renames include/$1 to include/$2 below the directory $3, and changes the
# include line of parse.h to match.
rename() {
	mv "$3include/$1" "$3include/$2"
	subst "s/\"$1\"/\"$2\"/" "$3include/parse.h"
}

sums() {
	[ "$(./calc '2 + 40')" = "2 + 40 = 42" ] || fail "calc gives a wrong sum $*"
}

# Adds, deletes and renames headers below the directory given, and checks
# that the build either rebuilds exactly the objects that need it or fails
# in the compile of each object whose source still includes a header that
# is gone. Ends with include/Tokens.h, a name with a capital letter, which
# zarn writes in lower case: the build must stop on it with a message.
checkchanges() {
	s=$1

	# A new include line in a source, of a header that is new too.
	printf '#define EXTRA 1\n' >"${s}include/extra.h"
	[ "$(after append "${s}util.c" '#include "extra.h"')" = "util.o calc" ] ||
		fail "a new include line in util.c did not rebuild util.o"
	[ "$(rebuilt "${s}include/extra.h")" = "util.o calc" ] ||
		fail "the header newly included by util.c does not rebuild util.o"

	# A header deleted that util.c includes only under #ifdef DEBUG, which
	# is off: util.o is compiled again without it, and no longer depends on it.
	[ "$(after rm "${s}include/debug.h")" = "util.o calc" ] ||
		fail "deleting include/debug.h did not rebuild util.o alone"
	! depsof util.o | grep -q debug.h || fail "util.o still depends on the deleted include/debug.h"
	[ "$(after true)" = "" ] || fail "the build after deleting include/debug.h is not done"

	# A header deleted that main.c and parse.c include through parse.h: their
	# compiles fail, on every run, until it is back.
	cp "${s}include/token.h" token.h.copy
	failing mv "${s}include/token.h" token.h.away
	compilefailed "$s" main.c parse.c
	# Put back as it was (mv keeps its time): the objects are as they were
	# built from it, so only those that the failed compile removed (clang
	# removes its output, gcc leaves it) are built again; a later edit of it
	# rebuilds them all.
	back=
	for f in main.o parse.o; do
		[ -e "$f" ] || back="$back $f"
	done
	back=${back:+${back# } calc}
	[ "$(after mv token.h.away "${s}include/token.h")" = "$back" ] ||
		fail "putting back include/token.h as it was did not rebuild \"$back\""
	[ "$(rebuilt "${s}include/token.h")" = "main.o parse.o calc" ] ||
		fail "editing include/token.h after it was put back does not rebuild main.o and parse.o"
	# Deleted again and put back as a new file, as cp or git checkout does.
	failing rm "${s}include/token.h"
	compilefailed "$s" main.c parse.c
	[ "$(after cp token.h.copy "${s}include/token.h")" = "main.o parse.o calc" ] ||
		fail "include/token.h copied back does not rebuild main.o and parse.o"
	sums "after include/token.h came back"

	# A header renamed, and the include lines left as they were: the compile
	# of every source fails. Then the include lines are fixed.
	failing mv "${s}include/util.h" "${s}include/utils.h"
	compilefailed "$s" main.c parse.c util.c
	[ "$(after subst 's/"util\.h"/"utils.h"/' "${s}main.c" "${s}parse.c" "${s}util.c")" = \
		"main.o parse.o util.o calc" ] ||
		fail "fixing the include lines of the renamed include/utils.h did not rebuild every object"
	[ "$(rebuilt "${s}include/utils.h")" = "main.o parse.o util.o calc" ] ||
		fail "the renamed include/utils.h does not rebuild every object"
	! depsof main.o | grep -q 'util\.h' || fail "main.o still depends on include/util.h"

	# A header renamed and its include line changed to match at once.
	[ "$(after rename token.h tokens.h "$s")" = "main.o parse.o calc" ] ||
		fail "renaming include/token.h did not rebuild main.o and parse.o"
	[ "$(rebuilt "${s}include/tokens.h")" = "main.o parse.o calc" ] ||
		fail "the renamed include/tokens.h does not rebuild main.o and parse.o"
	! depsof parse.o | grep -q 'token\.h' || fail "parse.o still depends on include/token.h"
	sums "after the renames"

	# A header with a capital letter: zarn writes include/tokens.h, which is
	# not there, and the build stops on it with a message, on every run.
	failing rename tokens.h Tokens.h "$s"
	tokensmissing
}

# After buildfails: the message of deps.awk names include/tokens.h for main.o
# and for parse.o.
tokensmissing() {
	for obj in main.o parse.o; do
		grep -q "deps\.awk: $obj: ${s}include/tokens\.h: no such file" out.txt ||
			fail "the build did not stop on include/tokens.h for $obj: $(cat out.txt)"
	done
}
