#!/usr/bin/env bash
# Builds the release preset and prints tavrenix-bench's side-by-side table: Tavrenix, the two
# Debian peers (ZamDelay, LSP Slapback Delay Mono) and the floor kernels, each on white noise and
# on the silent tail after an impulse, through each audio path, at block sizes 32, 512 and 4096.
#
#   scripts/bench.sh                  times everything (a few seconds once built)
#   scripts/bench.sh -r 31 -s 5       more and longer repetitions (options go to tavrenix-bench)
#   scripts/bench.sh --instructions   instructions per sample under callgrind instead of times
#                                     (stable on a noisy machine; about 15 s)
#
# Every plug-in gets its own parameters: Tavrenix and the floor kernels Feedback 0.99 (index 2),
# ZamDelay Feedback 0.99 (index 7), the LSP delay its first tap switched on at 10 ms (indices 15
# and 20); the rest stays at each plug-in's defaults (Tavrenix: program 0, the Sin sweep).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

instructions=0
args=()
for a in "$@"; do
    if [ "$a" = "--instructions" ]; then instructions=1; else args+=("$a"); fi
done

require_packages "${BUILD_PACKAGES[@]}" zam-plugins lsp-plugins-vst
[ $instructions -eq 1 ] && require_packages valgrind
build_preset release >&2

OUT=build/release
TOOL=$OUT/bench/tavrenix-bench
PLUGINS=(
    "$OUT/tavrenix.so@2=0.99"
    "/usr/lib/vst/ZamDelay-vst.so@7=0.99"
    "/usr/lib/vst/lsp-plugins/slap-delay-mono.so@15=0.5,20=0.01"
    "$OUT/bench/tavrenix_floor.so@2=0.99"
)
NAMES=(Tavrenix ZamDelay "LSP Slapback" "Floor kernels")

if [ $instructions -eq 0 ]; then
    exec "$TOOL" -q -r 15 "${args[@]}" "${PLUGINS[@]}"
fi

dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$dumps/cg.out" \
    "$TOOL" -q --instructions -s 1 "${args[@]}" "${PLUGINS[@]}" >/dev/null 2>"$dumps/valgrind.log" || {
    echo "bench.sh: tavrenix-bench under callgrind failed:" >&2
    grep -v '^==' "$dumps/valgrind.log" >&2
    exit 1
}
# Each case is one dump: its description names the case, its totals line the instructions.
for f in $(ls "$dumps"/cg.out.* | sort -V); do
    desc=$(sed -n 's/^desc: Trigger: Client Request: tavrenix-bench //p' "$f")
    total=$(sed -n 's/^totals: //p' "$f")
    [ -n "$desc" ] && echo "$desc total=$total"
done | awk -v names="$(IFS='|'; echo "${NAMES[*]}")" '
    {
        for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        row = sprintf("%-12s %-6s %6d", v["path"], v["signal"], v["block"])
        if (!(row in seen)) { seen[row] = 1; order[++rows] = row }
        per[row, v["plugin"]] = v["total"] / v["frames"]
        if (v["plugin"] > plugins) plugins = v["plugin"]
    }
    END {
        n = split(names, name, "|")
        printf "instructions per sample (callgrind), xN: ratio to [1]\n"
        printf "%-26s", "path         signal  block"
        for (p = 1; p <= plugins; p++) printf " | %20s", "[" p "] " name[p]
        printf "\n"
        for (r = 1; r <= rows; r++) {
            printf "%-26s", order[r]
            for (p = 1; p <= plugins; p++) {
                if ((order[r], p) in per) {
                    cell = sprintf("%.1f", per[order[r], p])
                    if (p > 1 && per[order[r], 1] > 0) cell = cell sprintf(" x%.2f", per[order[r], p] / per[order[r], 1])
                } else cell = "-"
                printf " | %20s", cell
            }
            printf "\n"
        }
    }'
