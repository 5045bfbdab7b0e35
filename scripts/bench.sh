#!/usr/bin/env bash
# Builds the release preset and prints tavrenix-bench's side-by-side table: Tavrenix (its VST
# paths, its LV2 edition, its VST 3 edition and Tavrenix Stereo), the plain delays from Debian (ZamDelay as VST
# and as VST 3, LSP Slapback Delay Mono),
# the LV2 flangers from Debian a user would pick instead (Calf Flanger, GxFlanger, SWH Flanger,
# mda ThruZero) and the floor kernels, each on white noise and on the silent tail after an
# impulse, through each audio path, at block sizes 32, 512 and 4096. Tavrenix runs the form of its
# lanes that the processor allows (AVX2 where it reports it); TAVRENIX_LANES=baseline forces the
# baseline, as for any host.
#
#   scripts/bench.sh                  times everything (under a minute once built)
#   scripts/bench.sh -r 31 -s 5       more and longer repetitions (options go to tavrenix-bench)
#   scripts/bench.sh --instructions   instructions per sample under callgrind instead of times
#                                     (stable on a noisy machine; about a minute)
#   TAVRENIX_BENCH_BUILD=DIR scripts/bench.sh   measures an existing Release build in DIR
#
# Tavrenix and the floor kernels get Feedback 0.99 (VST index 2; LV2 symbol feedback and VST 3
# title Feedback, 99 %), ZamDelay Feedback 0.99 (VST index 7; VST 3 title Feedback), the LSP delay its first tap switched on at 10 ms (indices 15 and 20);
# the rest stays at each plug-in's defaults (Tavrenix: program 0, the Sin sweep). The flangers are
# set up alike: a delay swept between about 0.5 and 2 ms by a slow LFO (0.125 Hz), feedback 0.25,
# half wet. Before a flanger is timed, tavrenix-bench --check-delay checks that its delay really
# moves; one that does not is named and left out.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

instructions=0
args=()
for a in "$@"; do
    if [ "$a" = "--instructions" ]; then instructions=1; else args+=("$a"); fi
done

require_packages "${BUILD_PACKAGES[@]}" zam-plugins lsp-plugins-vst \
    calf-plugins guitarix-lv2 swh-lv2 mda-lv2
[ $instructions -eq 1 ] && require_packages valgrind
if [ -n "${TAVRENIX_BENCH_BUILD:-}" ]; then
    OUT=$TAVRENIX_BENCH_BUILD
else
    build_preset release >&2
    OUT=build/release
fi

TOOL=$OUT/bench/tavrenix-bench
PLUGINS=(
    "$OUT/tavrenix.so@2=0.99"
    "/usr/lib/vst/ZamDelay-vst.so@7=0.99"
    "/usr/lib/vst/lsp-plugins/slap-delay-mono.so@15=0.5,20=0.01"
    "$OUT/bench/tavrenix_floor.so@2=0.99"
    "$OUT/bench/tavrenix_floor_sweep.so@2=0.99"
)
NAMES=(Tavrenix ZamDelay "LSP Slapback" "Floor kernels" "Sweep floor")
# The sweep floors in the AVX2 form, where the processor has it and the plug-in runs that form
# (TAVRENIX_LANES=baseline forces the baseline on the plug-in, and leaves these out).
if [ -e "$OUT/bench/tavrenix_floor_sweep_avx2.so" ] && grep -qw avx2 /proc/cpuinfo &&
   [ "${TAVRENIX_LANES:-}" != baseline ]; then
    PLUGINS+=("$OUT/bench/tavrenix_floor_sweep_avx2.so@2=0.99")
    NAMES+=("Sweep floor AVX2")
fi
PLUGINS+=("$OUT/tavrenix.lv2@feedback=99" "$OUT/tavrenix.vst3@Feedback=99"
         "/usr/lib/vst3/ZamDelay.vst3@Feedback=0.99")
NAMES+=(Tavrenix Tavrenix ZamDelay)
# The LV2 edition with a control moving on every block, as automation moves it: a gain (Effect
# between 20 and 80 %) and the delay (Delay between 0.3 and 1.2 ms, a cross-fade each time), each
# change ramped.
PLUGINS+=("$OUT/tavrenix.lv2@feedback=99,effect=20/80" "$OUT/tavrenix.lv2@feedback=99,delay=0.3/1.2")
NAMES+=("Tavrenix, Effect moving" "Tavrenix, Delay moving")
# Tavrenix Stereo, found by its URI in the build's bundle (its folder stands for the mono plug-in),
# beside the flangers below that also take two inputs (Calf Flanger, mda ThruZero): its figures
# are per frame, both sides together, as theirs are.
# LV2_PATH leads to a folder holding a link to the build's bundle alone, as lilv reads every
# folder in it.
links=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-bench.XXXXXX")
trap 'rm -rf "$links"' EXIT
ln -s "$(cd "$OUT" && pwd)/tavrenix.lv2" "$links/tavrenix.lv2"
export LV2_PATH="$links:${LV2_PATH:-$HOME/.lv2:/usr/local/lib/lv2:/usr/lib/lv2}"
PLUGINS+=("urn:tavrenix:tavrenix-stereo@feedback=99")
NAMES+=("Tavrenix Stereo")

# The flangers: name, plug-in with its values, and what the values mean in the plug-in's units.
FLANGERS=(
    "Calf Flanger"
    "http://calf.sourceforge.net/plugins/Flanger@min_delay=0.5,mod_depth=1.5,mod_rate=0.125,feedback=0.25,amount=0.5,dry=0.5"
    "delay 0.5 ms + 1.5 ms of sweep, LFO 0.125 Hz, feedback 0.25, wet 0.5 and dry 0.5"
    "GxFlanger"
    "http://guitarix.sourceforge.net/plugins/gx_flanger#_flanger@depth=0.5,width=1.5,freq=0.125,feedback=0.25,dry_wet=50"
    "delay 0.5 ms + 1.5 ms of sweep, LFO 0.125 Hz, feedback 0.25, 50 % wet"
    "SWH Flanger"
    "http://plugin.org.uk/swh-plugins/flanger@delay_base=0.5,detune=1.5,law_freq=0.125,feedback=0.25"
    "delay 0.5 ms + up to 1.5 ms of slowdown, law 0.125 Hz, feedback 0.25, its fixed mix"
    "mda ThruZero"
    "http://drobilla.net/plugins/mda/ThruZero@rate=0.3657,depth=0.21,depth_mod=0.75,feedback=0.25,mix=0.5"
    "rate 0.3657 (0.125 Hz), depth 0.21 (2 ms), depth mod 0.75 (down to 0.5 ms), feedback 0.25, mix 0.5"
)

errors=$(mktemp)
trap 'rm -rf "$errors" "$links"' EXIT
echo "bench.sh: the flangers, and whether each one's delay moves (an impulse every 4096 samples for 9 s):" >&2
for ((i = 0; i < ${#FLANGERS[@]}; i += 3)); do
    name=${FLANGERS[i]} plugin=${FLANGERS[i + 1]} values=${FLANGERS[i + 2]}
    echo "  $name: ${plugin#*@} ($values)" >&2
    status=0
    # The answer comes on standard output; a plug-in that cannot be loaded or set up says why on
    # standard error alone (exit 1 or 2 as well), so an empty answer is no verdict on its delay.
    check=$("$TOOL" --check-delay "$plugin" 2>"$errors") || status=$?
    if [ $status -eq 0 ]; then
        echo "    $check" >&2
        PLUGINS+=("$plugin")
        NAMES+=("$name")
    elif [ $status -eq 1 ] && [ -n "$check" ]; then
        echo "    left out, its delay does not move: $check" >&2
    else
        echo "    left out, it cannot be checked: $(cat "$errors")" >&2
    fi
done

if [ $instructions -eq 0 ]; then
    rm -f "$errors"
    status=0
    "$TOOL" -q -r 15 "${args[@]}" "${PLUGINS[@]}" || status=$?
    exit $status
fi

dumps=$(mktemp -d)
trap 'rm -rf "$dumps" "$errors" "$links"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$dumps/cg.out" \
    "$TOOL" -q --instructions -s 1 "${args[@]}" "${PLUGINS[@]}" >/dev/null 2>"$dumps/valgrind.log" || {
    echo "bench.sh: tavrenix-bench under callgrind failed:" >&2
    grep -v '^==' "$dumps/valgrind.log" >&2
    exit 1
}
# Each case is one dump: its description names the case, its totals line the instructions. An
# LV2 plug-in's run goes in the accumulating rows, as in the timed table.
for f in $(ls "$dumps"/cg.out.* | sort -V); do
    desc=$(sed -n 's/^desc: Trigger: Client Request: tavrenix-bench //p' "$f")
    total=$(sed -n 's/^totals: //p' "$f")
    [ -n "$desc" ] && echo "$desc total=$total"
done | awk -v names="$(IFS='|'; echo "${NAMES[*]}")" '
    {
        for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        if (v["path"] == "run") { v["path"] = "accumulating"; runs[v["plugin"]] = 1 }
        row = sprintf("%-12s %-6s %6d", v["path"], v["signal"], v["block"])
        if (!(row in seen)) { seen[row] = 1; order[++rows] = row }
        per[row, v["plugin"]] = v["total"] / v["frames"]
        if (v["plugin"] > plugins) plugins = v["plugin"]
    }
    END {
        n = split(names, name, "|")
        printf "instructions per sample (callgrind), xN: ratio to [1]; (run): LV2 or VST 3, its one call in the accumulating rows\n"
        printf "%-26s", "path         signal  block"
        for (p = 1; p <= plugins; p++) printf " | %20s", "[" p "] " name[p] ((p in runs) ? " (run)" : "")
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
