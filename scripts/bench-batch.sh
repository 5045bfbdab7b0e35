#!/usr/bin/env bash
# Measures what tavrenix-render's --jobs buys: 32 takes of 10 s (pink noise, 16-bit mono WAV at
# 44.1 kHz) rendered through Tavrenix's VST build (Feedback 0.99) into a folder in one call,
# with --jobs 1 and with --jobs equal to the processors this process may use, each the best of
# three runs of the whole command. Prints both times, the speed-up, the goal (0.8 x the
# processors, on a machine with 4 or more) and the most that whole files allow: a file is
# rendered by one thread from start to end, so 32 files of one length on N threads take
# ceil(32 / N) rounds, and the speed-up cannot pass 32 / ceil(32 / N) (10.7 on 15 processors).
#
#   scripts/bench-batch.sh                  builds the release preset and measures
#   BENCH_BATCH_JOBS=8 scripts/bench-batch.sh        compares --jobs 8 with --jobs 1
#   BENCH_BATCH_FILES=2 BENCH_BATCH_SECONDS=0.1 ...  a smaller set (the bench smoke check)
#   TAVRENIX_BENCH_BUILD=DIR scripts/bench-batch.sh  measures an existing build in DIR
#
# The takes and the renders are kept in memory (/dev/shm) where there is one, so that the disk
# does not set the pace; TMPDIR otherwise.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FILES=${BENCH_BATCH_FILES:-32}
SECONDS_EACH=${BENCH_BATCH_SECONDS:-10}
RUNS=${BENCH_BATCH_RUNS:-3}
processors=$(nproc)
JOBS_N=${BENCH_BATCH_JOBS:-$processors}

require_packages "${BUILD_PACKAGES[@]}" sox
if [ -n "${TAVRENIX_BENCH_BUILD:-}" ]; then
    OUT=$TAVRENIX_BENCH_BUILD
else
    build_preset release >&2
    OUT=build/release
fi
TOOL=$OUT/tavrenix-render

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/tavrenix-bench-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
for ((i = 1; i <= FILES; ++i)); do
    sox -n -r 44100 -c 1 -b 16 "$(printf '%s/in/take%02d.wav' "$work" "$i")" \
        synth "$SECONDS_EACH" pinknoise vol 0.5
done

# The best of RUNS wall-clock times of one call with --jobs $1, in milliseconds.
best_ms() {
    local best= run start end ms
    for ((run = 0; run < RUNS; ++run)); do
        rm -rf "$work/out"
        start=$(date +%s%N)
        "$TOOL" -q --plugin "$OUT/tavrenix.so" --param Feedback=0.99 --jobs "$1" \
            --output-dir "$work/out" "$work"/in/*.wav
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

one=$(best_ms 1)
many=$(best_ms "$JOBS_N")
rounds=$(((FILES + JOBS_N - 1) / JOBS_N))
awk -v files="$FILES" -v each="$SECONDS_EACH" -v n="$JOBS_N" -v cores="$processors" \
    -v one="$one" -v many="$many" -v rounds="$rounds" 'BEGIN {
    speedup = one / (many > 0 ? many : 1)
    printf "bench-batch: %d files of %g s through Tavrenix, %d processors\n", files, each, cores
    printf "  --jobs 1:  %6d ms\n  --jobs %d: %5d ms\n", one, n, many
    printf "  speed-up %.2f; goal %.1f (0.8 x %d processors); whole files allow at most %.2f\n",
           speedup, 0.8 * cores, cores, files / rounds
}'
