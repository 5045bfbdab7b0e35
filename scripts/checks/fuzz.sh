#!/usr/bin/env bash
# Fuzzes the plug-in through its binary interface for a bounded time: builds the libFuzzer target
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer (preset "fuzz"), runs it from the
# committed seed corpus (fuzz/corpus) for FUZZ_SECONDS (120 by default), then reports executions,
# corpus and coverage. Fails on any sanitizer report, broken invariant, leak, timeout or crash,
# and names the input that caused it.
#
# A longer local run is the same command with more time, e.g.
#   FUZZ_SECONDS=3600 bash scripts/checks/fuzz.sh
# New inputs it finds stay in build/fuzz/found; FUZZ_MERGE=1 then adds to fuzz/corpus the fewest of
# them that reach every edge the corpus does not yet reach, to be committed.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages clang libclang-rt-14-dev

SECONDS_TO_RUN=${FUZZ_SECONDS:-120}
echo "fuzz: building the fuzz target (clang, address and undefined-behaviour sanitizers)"
build_preset fuzz >/dev/null

FUZZER=build/fuzz/fuzz/abi_fuzzer
FOUND=build/fuzz/found
ARTIFACTS=build/fuzz/artifacts
LOG=build/fuzz/fuzz.log
[ -x "$FUZZER" ] || { echo "fuzz: $FUZZER was not built (is the compiler clang?)" >&2; exit 1; }
rm -rf "$ARTIFACTS"
mkdir -p "$FOUND" "$ARTIFACTS"

echo "fuzz: running $FUZZER for ${SECONDS_TO_RUN} s from fuzz/corpus"
set +e
"$FUZZER" -max_total_time="$SECONDS_TO_RUN" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$ARTIFACTS/" "$FOUND" fuzz/corpus >"$LOG" 2>&1
status=$?
set -e

if [ $status -ne 0 ] || compgen -G "$ARTIFACTS/*" >/dev/null; then
    grep -E "ERROR|invariant broken|SUMMARY|runtime error" "$LOG" | head -20 >&2 || true
    for input in "$ARTIFACTS"/*; do
        [ -e "$input" ] && echo "fuzz: FAILED on input $input; reproduce with: $FUZZER $input" >&2
    done
    echo "fuzz: FAILED (exit status $status); the whole log is in $LOG" >&2
    exit 1
fi

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$LOG")
final=$(grep -E "^#[0-9]+[[:space:]]+DONE" "$LOG" | tail -1)
seeds=$(find fuzz/corpus -type f | wc -l)
found=$(find "$FOUND" -type f | wc -l)
echo "fuzz: $executions executions ($rate per second), no failure"
echo "fuzz: corpus: $seeds committed inputs + $found found in this and earlier local runs"
echo "fuzz: final state: ${final#*DONE }"

# Which of the plug-in's functions the corpus reaches (functions of shell/, params/, dsp/, vst/).
"$FUZZER" -runs=0 -print_coverage=1 "$FOUND" fuzz/corpus >"$LOG.coverage" 2>&1 || true
plugin_funcs='_FUNC: .* '"$TOP"'/(shell|params|dsp|vst)/'
covered=$(grep -cE "^COVERED$plugin_funcs" "$LOG.coverage" || true)
uncovered=$(grep -cE "^UNCOVERED$plugin_funcs" "$LOG.coverage" || true)
edges=$(grep -E "^(UN)?COVERED$plugin_funcs" "$LOG.coverage" |
        sed -E 's/.* edges: ([0-9]+)\/([0-9]+) .*/\1 \2/' |
        awk '{ c += $1; t += $2 } END { printf "%d of %d", c, t }')
echo "fuzz: plug-in functions reached: $covered of $((covered + uncovered)); edges: $edges" \
     "(the edges never taken include every sanitizer's error branch)"
grep -E "^UNCOVERED$plugin_funcs" "$LOG.coverage" | sed -E 's/^UNCOVERED_FUNC: hits: 0 edges: [0-9/]+ /fuzz:   not reached: /' || true

if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    before=$seeds
    "$FUZZER" -set_cover_merge=1 -use_counters=0 fuzz/corpus "$FOUND" >"$LOG.merge" 2>&1
    echo "fuzz: merged into fuzz/corpus: $before -> $(find fuzz/corpus -type f | wc -l) inputs"
fi
