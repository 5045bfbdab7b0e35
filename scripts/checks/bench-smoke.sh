#!/usr/bin/env bash
# A smoke run of tavrenix-bench, not a measurement (a second or two): the ci build's tool times
# Tavrenix (its VST build and its LV2 edition), the floor kernels and whichever Debian peers are
# installed (the VST delays, mda ThruZero as an LV2 flanger) for a few milliseconds of audio each
# and must print the whole table; the delay check must pass Tavrenix's sweep and fail it held;
# bad input must give one line naming what was wrong and a non-zero exit; scripts/bench-batch.sh
# must run on two short files. scripts/bench.sh and scripts/bench-batch.sh are the commands that
# measure.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

build_preset ci >/dev/null
TOOL=build/ci/bench/tavrenix-bench
PLUGINS=("build/ci/tavrenix.so@2=0.99" "build/ci/bench/tavrenix_floor.so@2=0.99"
    "build/ci/tavrenix.lv2@feedback=99")
for peer in /usr/lib/vst/ZamDelay-vst.so@7=0.99 /usr/lib/vst/lsp-plugins/slap-delay-mono.so@15=0.5,20=0.01; do
    [ -e "${peer%@*}" ] && PLUGINS+=("$peer")
done
THRUZERO="http://drobilla.net/plugins/mda/ThruZero@rate=0.3657,depth=0.21,depth_mod=0.75,feedback=0.25,mix=0.5"
[ -e /usr/lib/lv2/mda.lv2/ThruZero.ttl ] && PLUGINS+=("$THRUZERO")

fail() {
    echo "bench-smoke: $*" >&2
    exit 1
}

echo "bench-smoke: timing ${#PLUGINS[@]} plug-ins briefly: ${PLUGINS[*]}"
table=$("$TOOL" -q -s 0.005 -r 2 --tail-lead 0.05 "${PLUGINS[@]}") || fail "tavrenix-bench failed"
for row in "replacing    noise      32" "replacing    tail     4096" "accumulating noise     512" \
    "accumulating tail       32" "tail-to-noise" "flatness on noise"; do
    grep -qF "$row" <<<"$table" || fail "the table has no '$row' line:"$'\n'"$table"
done
# One row per path, signal and block size: a figure for every plug-in, none missing, but for the
# LV2 plug-ins' replacing rows (their run stands in the accumulating rows).
rows=$(grep -cE '^(replacing|accumulating) +(noise|tail) +[0-9]+ \|' <<<"$table")
[ "$rows" -eq 12 ] || fail "expected 12 rows of figures, found $rows:"$'\n'"$table"
if grep -E '^accumulating +(noise|tail) +[0-9]+ \|' <<<"$table" | grep -qE '\| +- *(\||$)'; then
    fail "a plug-in is missing a figure:"$'\n'"$table"
fi
lv2=$(head -n 20 <<<"$table" | grep -m1 '^path ' | grep -o '(LV2)' | wc -l)
while read -r line; do
    dashes=$(grep -oE '\| +-( |$)' <<<"$line" | wc -l)
    [ "$dashes" -eq "$lv2" ] || fail "a VST plug-in is missing a figure:"$'\n'"$table"
done < <(grep -E '^replacing +(noise|tail) +[0-9]+ \|' <<<"$table")
grep -qF "[3] Tavrenix (LV2)" <<<"$table" || fail "the table has no column for the LV2 edition:"$'\n'"$table"
if grep -q "ALLOCATED" <<<"$table"; then fail "a plug-in allocated while timed:"$'\n'"$table"; fi

echo "bench-smoke: Tavrenix Stereo by its URI from the build's bundle, beside mda ThruZero"
stereo=("urn:tavrenix:tavrenix-stereo@feedback=99")
[ -e /usr/lib/lv2/mda.lv2/ThruZero.ttl ] && stereo+=("$THRUZERO")
# LV2_PATH holds a folder with a link to the build's bundle alone: lilv reads every folder in it.
links=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-bench-smoke.XXXXXX")
trap 'rm -rf "$links"' EXIT
ln -s "$PWD/build/ci/tavrenix.lv2" "$links/tavrenix.lv2"
table=$(LV2_PATH="$links:/usr/lib/lv2" "$TOOL" -q -s 0.005 -r 2 --tail-lead 0.05 \
    "${stereo[@]}" 2>&1) || fail "tavrenix-bench failed on Tavrenix Stereo: $table"
grep -qF "[1] Tavrenix Stereo (LV2)" <<<"$table" || fail "no column for Tavrenix Stereo:"$'\n'"$table"
grep -qF "2 in / 2 out" <<<"$table" || fail "Tavrenix Stereo is not 2 in / 2 out:"$'\n'"$table"
if grep -E '^accumulating +(noise|tail) +[0-9]+ \|' <<<"$table" | grep -qE '\| +- *(\||$)'; then
    fail "Tavrenix Stereo or its peer is missing a figure:"$'\n'"$table"
fi
if grep -q "ALLOCATED" <<<"$table"; then fail "a plug-in allocated while timed:"$'\n'"$table"; fi

echo "bench-smoke: the delay check passes Tavrenix's sweep and fails it held"
"$TOOL" --check-delay build/ci/tavrenix.lv2 >/dev/null || fail "the Sin sweep's delay did not move"
if "$TOOL" --check-delay build/ci/tavrenix.lv2@sweep=0 >/dev/null; then
    fail "SWEEP OFF passed the delay check"
fi

echo "bench-smoke: bad input gives one line and a non-zero exit"
for bad in "/nonexistent/plugin.so" "build/ci/tavrenix.so@2=loud" "build/ci/tavrenix.so@99=0.5" \
    "build/ci/tavrenix.lv2@speed=0.5" "build/ci/tavrenix.lv2@feedback=200" "urn:tavrenix:missing"; do
    if err=$("$TOOL" -q -s 0.001 -r 1 "$bad" 2>&1 >/dev/null); then
        fail "'$bad' was accepted"
    fi
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "'$bad' gave more than one line: $err"
done
if "$TOOL" -b 0 build/ci/tavrenix.so >/dev/null 2>&1; then fail "block size 0 was accepted"; fi

echo "bench-smoke: the batch bench runs (two short files, --jobs 2 against --jobs 1)"
batch=$(TAVRENIX_BENCH_BUILD=build/ci BENCH_BATCH_FILES=2 BENCH_BATCH_SECONDS=0.1 \
    BENCH_BATCH_RUNS=1 BENCH_BATCH_JOBS=2 bash scripts/bench-batch.sh) || fail "bench-batch.sh failed"
grep -q "speed-up" <<<"$batch" || fail "bench-batch.sh printed no speed-up:"$'\n'"$batch"

echo "bench-smoke: passed"
