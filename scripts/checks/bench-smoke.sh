#!/usr/bin/env bash
# A smoke run of tavrenix-bench, not a measurement (a second or two): the ci build's tool times
# Tavrenix, the floor kernels and whichever Debian peers are installed for a few milliseconds of
# audio each and must print the whole table; bad input must give one line naming what was wrong
# and a non-zero exit. scripts/bench.sh is the command that measures.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

build_preset ci >/dev/null
TOOL=build/ci/bench/tavrenix-bench
PLUGINS=("build/ci/tavrenix.so@2=0.99" "build/ci/bench/tavrenix_floor.so@2=0.99")
for peer in /usr/lib/vst/ZamDelay-vst.so@7=0.99 /usr/lib/vst/lsp-plugins/slap-delay-mono.so@15=0.5,20=0.01; do
    [ -e "${peer%@*}" ] && PLUGINS+=("$peer")
done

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
# One row per path, signal and block size: a figure for every plug-in, none missing.
rows=$(grep -cE '^(replacing|accumulating) +(noise|tail) +[0-9]+ \|' <<<"$table")
[ "$rows" -eq 12 ] || fail "expected 12 rows of figures, found $rows:"$'\n'"$table"
if grep -E '^(replacing|accumulating) +(noise|tail) +[0-9]+ \|' <<<"$table" | grep -qE '\| +- *(\||$)'; then
    fail "a plug-in is missing a figure:"$'\n'"$table"
fi

echo "bench-smoke: bad input gives one line and a non-zero exit"
for bad in "/nonexistent/plugin.so" "build/ci/tavrenix.so@2=loud" "build/ci/tavrenix.so@99=0.5"; do
    if err=$("$TOOL" -q -s 0.001 -r 1 "$bad" 2>&1 >/dev/null); then
        fail "'$bad' was accepted"
    fi
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "'$bad' gave more than one line: $err"
done
if "$TOOL" -b 0 build/ci/tavrenix.so >/dev/null 2>&1; then fail "block size 0 was accepted"; fi

echo "bench-smoke: passed"
