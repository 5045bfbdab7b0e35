#!/usr/bin/env bash
# The LV2 edition in a real host: Ardour 7, headless (ardour7-lua on its Dummy backend), finds the
# bundle by the plug-in's URI, runs it on a mono track over an imported sound file, and what it
# renders (the track's bounce with processing, and an export of the master bus through the
# running engine) is, bit for bit, what tavrenix-render plays through the VST build's
# accumulating path with the same control values. The Lua scripts are in tests/lv2/ardour/.
#
# TAVRENIX_BUILD_DIR names the build to use (default build/ci, which this script builds);
# KEEP_WORK=1 leaves the work folder (sessions, logs, renders) in place for a look afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages ardour sox

check_build lv2-ardour
BUNDLE=$BUILD/tavrenix.lv2
RENDER=$BUILD/tavrenix-render
HERE=$TOP/tests/lv2/ardour
LUA=ardour7-lua
URI=urn:tavrenix:tavrenix
# Seconds allowed for one Ardour session; one takes about three.
TIMEOUT=120

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-ardour.XXXXXX")
if [ -n "${KEEP_WORK:-}" ]; then
    trap 'echo "lv2-ardour: the work folder stays in $WORK"' EXIT
else
    trap 'rm -rf "$WORK"' EXIT
fi

failures=0
pass() { echo "lv2-ardour: ok: $*"; }
fail() {
    echo "lv2-ardour: FAILED: $*"
    failures=$((failures + 1))
}
stop() {
    echo "lv2-ardour: FAILED: $*"
    exit 1
}

for f in "$BUNDLE/manifest.ttl" "$BUNDLE/tavrenix.so" "$RENDER"; do
    [ -e "$f" ] || stop "$f is missing; build first"
done

# Ardour gets a home of its own, so that no user configuration is read or written. It holds the
# export format and preset the export uses: 32-bit float WAV, no dither, no normalising.
export HOME=$WORK/home
mkdir -p "$HOME/.config/ardour7/export"
cp "$HERE/float32.format" "$HERE/float32.preset" "$HOME/.config/ardour7/export/"

# Runs session.lua in ardour7-lua with LV2_PATH set to the given folder, output to the log.
ardour() {
    local lv2=$1 log=$2
    shift 2
    LV2_PATH=$lv2 timeout "$TIMEOUT" "$LUA" "$HERE/session.lua" "$@" >"$log" 2>&1
}
# The scripts' own lines from a log, without Ardour's chatter around them.
said() { grep -E '^(ardour|compare): ' "$1" | sed 's/^/lv2-ardour:   /' || true; }

start=$SECONDS

# ---- can Ardour run here, and does it know the plug-in without the bundle? --------------------
mkdir -p "$WORK/no-lv2"
echo "lv2-ardour: $("$LUA" --version 2>&1 | head -n 1), first with an empty LV2_PATH"
if ardour "$WORK/no-lv2" "$WORK/probe.log" probe "$WORK"; then
    said "$WORK/probe.log"
    pass "Ardour runs headless, and without the bundle it knows no $URI"
else
    rc=$?
    # 77: the session could not start an audio engine, not even on the Dummy backend. That
    # counts as Ardour being unable to run here only when Ardour itself says so.
    reason=$(grep -m 1 -E 'Cannot (create|start) Audio/MIDI engine|Ardour failed to initialize' \
        "$WORK/probe.log" || true)
    if [ $rc -eq 77 ] && [ -n "$reason" ]; then
        said "$WORK/probe.log"
        echo "lv2-ardour: skipped: Ardour cannot start an audio engine here (it says: $reason)"
        exit 0
    fi
    tail -n 20 "$WORK/probe.log"
    stop "the probe session failed (exit $rc)"
fi

# ---- the input, and the renders ---------------------------------------------------------------
# Three seconds that sound from the very first sample to the last (a rising tone over pink
# noise), so that a fade or declick at either end of the region would show; one second of tail.
IN=$WORK/input.wav
sox -R -n -r 44100 -c 1 -b 32 -e floating-point "$IN" \
    synth 3 sine 110-1760 synth 3 pinknoise mix gain -2 || stop "sox cannot make the input"
FRAMES=$(soxi -s "$IN" 2>/dev/null || true)
[[ "$FRAMES" =~ ^[1-9][0-9]*$ ]] || stop "soxi cannot tell the input's length"
TAIL_SECONDS=1
TAIL=$((44100 * TAIL_SECONDS))
echo "lv2-ardour: input: $FRAMES samples of mono 32-bit float at 44100 Hz," \
    "then $TAIL_SECONDS s of tail"

# NAME, what Ardour does, the LV2 controls in index order in their units, and the same settings
# as the VST build's normalised values. The values are binary fractions, or the ends of a range,
# so that the decimal text means the same float to both and each unit value gives exactly the
# normalised one. The export's sweep stays OFF: the running engine plays the plug-in for an
# unknown time first.
JOBS=(
    "triangle bounce Delay=0,Effect=81.25,Feedback=62.5,SweepTime=1250,Range=1.5151515,SWEEP=1,PAN=-50 Delay=0,Effect=0.8125,Feedback=0.625,SweepTime=0.0625,Range=1,SWEEP=0.5,PAN=0.25"
    "sin bounce Delay=1.5151515,Effect=100,Feedback=87.5,SweepTime=300,Range=1.5151515,SWEEP=2,PAN=100 Delay=1,Effect=1,Feedback=0.875,SweepTime=0.015,Range=1,SWEEP=0.9,PAN=1"
    "fixed export Delay=1.5151515,Effect=62.5,Feedback=50,Range=0,SWEEP=0,PAN=-75 Delay=1,Effect=0.625,Feedback=0.5,Range=0,SWEEP=0,PAN=0.125"
)

mkdir -p "$WORK/lv2"
ln -s "$BUNDLE" "$WORK/lv2/tavrenix.lv2"
echo "lv2-ardour: from here on LV2_PATH holds only a link to $BUNDLE"

for j in "${JOBS[@]}"; do
    read -r name kind controls normalised <<<"$j"
    echo "lv2-ardour: $name: Ardour's $kind, in a session of its own, with $controls"

    # ---- Ardour: a new session, the file imported, the plug-in found by its URI ---------------
    job=$WORK/$name
    mkdir -p "$job"
    t0=$SECONDS
    if ardour "$WORK/lv2" "$job/ardour.log" "$kind" "$job" "$IN" "$FRAMES" "$TAIL" "$controls"
    then
        said "$job/ardour.log"
        pass "$name: Ardour found $URI, ran it and rendered, in $((SECONDS - t0)) s"
    else
        rc=$?
        said "$job/ardour.log"
        grep -E '^Error|\[ERROR\]' "$job/ardour.log" | grep -v 'encoder is not available' |
            head -n 10 || true
        fail "$name: the Ardour session failed (exit $rc)"
        continue
    fi
    mapfile -t made <"$job/made.txt"

    # ---- the same through the VST build's accumulating path, and the comparison ---------------
    params=()
    IFS=, read -r -a settings <<<"$normalised"
    for s in "${settings[@]}"; do params+=(--param "$s"); done
    ref=$job/reference.wav
    if ! "$RENDER" "$IN" "$ref" --path accumulating "${params[@]}" --tail "$TAIL_SECONDS" --quiet
    then
        fail "$name: tavrenix-render failed"
        continue
    fi
    # On its way to the master bus, Ardour adds the track's outputs into buffers that start at
    # +0, and +0 + -0 is +0: the export may turn -0 into +0, and nothing else. The bounce writes
    # the track's outputs as the plug-in leaves them and must match to the bit.
    zero=()
    if [ "$kind" = export ]; then zero=(any-zero-sign); fi
    if "$LUA" "$HERE/compare.lua" "${zero[@]}" "$ref" "${made[@]}" >"$job/compare.log" 2>&1; then
        said "$job/compare.log"
        pass "$name: Ardour's $kind holds what tavrenix-render --path accumulating plays"
    else
        said "$job/compare.log"
        grep -v '^compare: ' "$job/compare.log" | head -n 5 || true
        fail "$name: Ardour's $kind differs from tavrenix-render --path accumulating"
    fi
done

echo "lv2-ardour: took $((SECONDS - start)) s"
if [ $failures -ne 0 ]; then
    echo "lv2-ardour: $failures failures"
    exit 1
fi
echo "lv2-ardour: passed"
