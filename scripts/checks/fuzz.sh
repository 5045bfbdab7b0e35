#!/usr/bin/env bash
# Fuzzes both editions for a bounded time: builds the libFuzzer targets with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (preset "fuzz"), then runs the VST target
# (abi_fuzzer, the binary interface) from its committed seed corpus fuzz/corpus for two thirds of
# FUZZ_SECONDS (120 by default) and the LV2 target (lv2_fuzzer, the descriptor) from
# fuzz/lv2_corpus for the rest, and reports executions, corpus and coverage of each. Fails on any
# sanitizer report, broken invariant, leak, timeout or crash, and names the input that caused it.
#
# A longer local run is the same command with more time, e.g.
#   FUZZ_SECONDS=3600 bash scripts/checks/fuzz.sh
# New inputs it finds stay in build/fuzz/found (VST) and build/fuzz/found-lv2; FUZZ_MERGE=1 then
# adds to each committed corpus the fewest of them that reach every edge it does not yet reach,
# to be committed.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages clang libclang-rt-14-dev

SECONDS_TO_RUN=${FUZZ_SECONDS:-120}
# The VST interface has far more calls to explore than the LV2 descriptor. Each gets at least a
# second: libFuzzer reads -max_total_time=0 as no limit at all.
VST_SECONDS=$((SECONDS_TO_RUN * 2 / 3))
[ "$VST_SECONDS" -ge 1 ] || VST_SECONDS=1
LV2_SECONDS=$((SECONDS_TO_RUN - VST_SECONDS))
[ "$LV2_SECONDS" -ge 1 ] || LV2_SECONDS=1

echo "fuzz: building the fuzz targets (clang, address and undefined-behaviour sanitizers)"
build_preset fuzz >/dev/null

# fuzz_one NAME FUZZER CORPUS FOUND SECONDS FOLDERS WHAT: runs one target and reports on it; the
# coverage report counts the functions defined in FOLDERS (a pattern), which are WHAT.
fuzz_one() {
    local name=$1 fuzzer=$2 corpus=$3 found=$4 seconds=$5 folders=$6 what=$7
    local artifacts=build/fuzz/artifacts-$name log=build/fuzz/$name.log
    [ -x "$fuzzer" ] || { echo "fuzz: $fuzzer was not built (is the compiler clang?)" >&2; return 1; }
    rm -rf "$artifacts"
    mkdir -p "$found" "$artifacts"

    echo "fuzz: running $fuzzer for $seconds s from $corpus"
    local status
    set +e
    "$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$found" "$corpus" >"$log" 2>&1
    status=$?
    set -e

    if [ $status -ne 0 ] || compgen -G "$artifacts/*" >/dev/null; then
        grep -E "ERROR|invariant broken|SUMMARY|runtime error" "$log" | head -20 >&2 || true
        local input
        for input in "$artifacts"/*; do
            [ -e "$input" ] && echo "fuzz: FAILED on input $input; reproduce with: $fuzzer $input" >&2
        done
        echo "fuzz: $name FAILED (exit status $status); the whole log is in $log" >&2
        return 1
    fi

    local executions rate final seeds found_count
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    final=$(grep -E "^#[0-9]+[[:space:]]+DONE" "$log" | tail -1)
    seeds=$(find "$corpus" -type f | wc -l)
    found_count=$(find "$found" -type f | wc -l)
    echo "fuzz: $name: $executions executions ($rate per second), no failure"
    echo "fuzz: $name: corpus: $seeds committed inputs + $found_count found in this and earlier local runs"
    echo "fuzz: $name: final state: ${final#*DONE }"

    # Which of the functions under test the corpus reaches.
    "$fuzzer" -runs=0 -print_coverage=1 "$found" "$corpus" >"$log.coverage" 2>&1 || true
    local funcs='_FUNC: .* '"$TOP"'/'"$folders"'/' covered uncovered edges
    covered=$(grep -cE "^COVERED$funcs" "$log.coverage" || true)
    uncovered=$(grep -cE "^UNCOVERED$funcs" "$log.coverage" || true)
    edges=$(grep -E "^(UN)?COVERED$funcs" "$log.coverage" |
            sed -E 's/.* edges: ([0-9]+)\/([0-9]+) .*/\1 \2/' |
            awk '{ c += $1; t += $2 } END { printf "%d of %d", c, t }')
    echo "fuzz: $name: $what reached: $covered of $((covered + uncovered));" \
         "edges: $edges (the edges never taken include every sanitizer's error branch)"
    grep -E "^UNCOVERED$funcs" "$log.coverage" |
        sed -E "s/^UNCOVERED_FUNC: hits: 0 edges: [0-9/]+ /fuzz:   $name: not reached: /" || true

    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        "$fuzzer" -set_cover_merge=1 -use_counters=0 "$corpus" "$found" >"$log.merge" 2>&1
        echo "fuzz: $name: merged into $corpus: $seeds -> $(find "$corpus" -type f | wc -l) inputs"
    fi
}

status=0
fuzz_one vst build/fuzz/fuzz/abi_fuzzer fuzz/corpus build/fuzz/found "$VST_SECONDS" \
    '(shell|params|dsp|vst)' "plug-in functions (shell/, params/, dsp/, vst/)" || status=1
# The core behind the LV2 adapter also serves VST calls that the descriptor never makes, so only
# the adapter's own functions are counted for it.
fuzz_one lv2 build/fuzz/fuzz/lv2_fuzzer fuzz/lv2_corpus build/fuzz/found-lv2 "$LV2_SECONDS" \
    'lv2' "LV2 adapter functions (lv2/)" || status=1
exit $status
