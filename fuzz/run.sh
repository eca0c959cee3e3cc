#!/usr/bin/env bash
# Builds the fuzz preset and runs every target: first over its seed corpus,
# then for a bounded time (seconds per target: the first argument, or
# ZARN_FUZZ_TIME, default 60), under AddressSanitizer and
# UndefinedBehaviorSanitizer. Inputs found on the way go to build/fuzz/corpus,
# never into the seeds here; a crash leaves its input in build/fuzz/artifacts
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${ZARN_FUZZ_TIME:-60}}
targets=(options include rule whole)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/fuzz
work=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  log=build/fuzz/$t.log
  opts=()
  [ -f "fuzz/$t.dict" ] && opts+=(-dict="fuzz/$t.dict")
  # A whole run forks a child and manages only some hundred inputs a
  # second: let it try long inputs from the start.
  [ "$t" = whole ] && opts+=(-len_control=0 -max_len=2048)
  echo "fuzz $t: seeds, then ${seconds}s"
  if ! "$bin/fuzz_$t" -runs=0 -timeout=10 "${opts[@]}" "fuzz/corpus/$t" >"$log" 2>&1 ||
     ! "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${opts[@]}" \
         -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" >>"$log" 2>&1; then
    echo "fuzz $t: FAILED (see $log and $artifacts)"
    tail -n 40 "$log"
    status=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -n 1)
  echo "fuzz $t: ok, $runs executions, corpus $(ls "$work/$t" | wc -l) inputs"
done
exit $status
