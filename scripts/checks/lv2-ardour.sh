#!/usr/bin/env bash
# The LV2 edition in a real host: Ardour 7, headless (ardour7-lua on its Dummy backend), finds the
# bundle by the plug-in's URI, runs it on a mono track over an imported sound file, and what it
# renders (the track's bounce with processing, and an export of the master bus through the
# running engine) is, bit for bit, what tavrenix-render plays through the VST build's
# accumulating path with the same control values; Tavrenix Stereo, on a stereo track, bounces
# what tavrenix-render plays through it. The Lua scripts are in tests/lv2/ardour/ and
# tests/ardour/; what the shell shares with vst3-ardour.sh is in ardour-common.bash.
#
# TAVRENIX_BUILD_DIR names the build to use (default build/ci, which this script builds);
# KEEP_WORK=1 leaves the work folder (sessions, logs, renders) in place for a look afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
CHECK=lv2-ardour
source "$TOP/scripts/checks/ardour-common.bash"

require_packages ardour sox

check_build lv2-ardour
BUNDLE=$BUILD/tavrenix.lv2
RENDER=$BUILD/tavrenix-render
SESSION=$TOP/tests/lv2/ardour/session.lua
URI=urn:tavrenix:tavrenix
STEREO_URI=urn:tavrenix:tavrenix-stereo

for f in "$BUNDLE/manifest.ttl" "$BUNDLE/tavrenix.so" "$RENDER"; do
    [ -e "$f" ] || stop "$f is missing; build first"
done
ardour_work

# ---- can Ardour run here, and does it know the plug-in without the bundle? --------------------
mkdir -p "$WORK/no-lv2"
echo "lv2-ardour: first with an empty LV2_PATH"
ardour_probe "$WORK/probe.log" "without the bundle it knows no $URI" \
    env LV2_PATH="$WORK/no-lv2" timeout "$ARDOUR_TIMEOUT" "$ARDOUR_LUA" "$SESSION" probe "$WORK"

# ---- the input, and the renders ---------------------------------------------------------------
IN=$WORK/input.wav
ardour_input "$IN" 44100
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
    if LV2_PATH=$WORK/lv2 ardour_run "$job/ardour.log" "$SESSION" "$kind" "$job" "$IN" "$FRAMES" \
        "$TAIL" "$controls"; then
        ardour_said "$job/ardour.log"
        pass "$name: Ardour found $URI, ran it and rendered, in $((SECONDS - t0)) s"
    else
        ardour_failed "$job/ardour.log" $? "$name: the Ardour session failed"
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
    ardour_compare "$job" "$kind" \
        "$name: Ardour's $kind holds what tavrenix-render --path accumulating plays" \
        "$name: Ardour's $kind differs from tavrenix-render --path accumulating" "$ref" "${made[@]}"
done

# ---- Tavrenix Stereo on a stereo track --------------------------------------------------------
# The input's left channel is the mono input, its right the same reversed; Ardour's track holds
# the two as one region of two channels, as it keeps an imported stereo file. The controls by
# their names, as tavrenix-render takes them too.
STEREO_CONTROLS="Delay=0.25,Effect=87.5,Feedback=75,SweepTime=1250,Range=1.25,SWEEP=1,Spread=1"
job=$WORK/stereo
mkdir -p "$job"
ardour_stereo_input "$IN" "$job"
echo "lv2-ardour: stereo: Ardour's bounce of $STEREO_URI on a stereo track, with $STEREO_CONTROLS"
t0=$SECONDS
if LV2_PATH=$WORK/lv2 ardour_run "$job/ardour.log" "$SESSION" bounce "$job" "$IN,$job/right.wav" \
    "$FRAMES" "$TAIL" "$STEREO_CONTROLS" "$STEREO_URI"; then
    ardour_said "$job/ardour.log"
    pass "stereo: Ardour found $STEREO_URI, ran it on a stereo track and bounced, in $((SECONDS - t0)) s"
    mapfile -t made <"$job/made.txt"
    params=()
    IFS=, read -r -a settings <<<"$STEREO_CONTROLS"
    for s in "${settings[@]}"; do params+=(--param "$s"); done
    if LV2_PATH=$WORK/lv2 "$RENDER" "$job/stereo.wav" "$job/reference.wav" --plugin "$STEREO_URI" \
        "${params[@]}" --tail "$TAIL_SECONDS" --quiet; then
        ardour_compare "$job" bounce \
            "stereo: Ardour's bounce holds what tavrenix-render --plugin $STEREO_URI plays" \
            "stereo: Ardour's bounce differs from tavrenix-render --plugin $STEREO_URI" \
            "$job/reference.wav" "${made[@]}"
    else
        fail "stereo: tavrenix-render --plugin $STEREO_URI failed"
    fi
else
    ardour_failed "$job/ardour.log" $? "stereo: the Ardour session failed"
fi

ardour_finish
