#!/usr/bin/env bash
# The VST 3 edition in a host nobody on this project wrote: Ardour 7.
#
# The scanner: Ardour's VST 3 scanner must list the classes "Tavrenix", an effect filed under
# Fx|Modulation with one input and two outputs, and "Tavrenix Stereo", the same with two inputs. The scanner exits with 0 even where it found
# nothing, so its cache file is what is read; it writes that file under XDG_CACHE_HOME, which
# points into a scratch folder here instead of the user's Ardour settings. With a bundle as the
# first argument (ctest passes the build's own) this is all the check does; exit status 77: no
# scanner.
#
# Run as a check of its own (no argument; TAVRENIX_BUILD_DIR names the build, default build/ci,
# which this script builds), it goes on to the sessions: Ardour, headless (ardour7-lua on its
# Dummy backend), finds the bundle in ~/.vst3 of a home of its own once the scan above has put
# it in Ardour's plug-in cache, runs it on a mono track over an imported sound file at 44.1 kHz
# and at 48 kHz, with the parameters set in their units, and what it renders (the track's bounce
# with processing, and an export of the master bus through the running engine) is, bit for bit,
# what tavrenix-render plays through the same bundle with the same values; Tavrenix Stereo, on a
# stereo track, bounces what tavrenix-render --class "Tavrenix Stereo" plays. A session saved with
# the plug-in's state and reopened in a fresh process renders the same bits again, also when the
# plug-in's state is all that is left to restore the values. The Lua scripts are in
# tests/vst3/ardour/ and tests/ardour/; KEEP_WORK=1 leaves the work folder in place.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
CHECK=vst3-ardour
source "$TOP/scripts/checks/ardour-common.bash"

# Run as a check of its own, it installs Ardour as the other checks do; under ctest a machine
# without the scanner skips.
[ $# -ge 1 ] || require_packages ardour sox
SCANNER=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$SCANNER" ]; then
    echo "vst3-ardour: SKIPPED: $SCANNER is not installed (Debian package ardour)"
    exit 77
fi

if [ $# -ge 1 ]; then
    BUNDLE=$1
else
    check_build vst3-ardour
    BUNDLE=$BUILD/tavrenix.vst3
    RENDER=$BUILD/tavrenix-render
    [ -x "$RENDER" ] || stop "$RENDER is missing; build first"
fi
[ -d "$BUNDLE" ] || stop "no bundle at $BUNDLE"
BUNDLE=$(cd "$BUNDLE" && pwd)
ardour_work

# Scans the bundle at the path given into Ardour's plug-in cache, as Ardour's own "scan for
# plug-ins" does, and checks what the cache holds.
scan() {
    local bundle=$1 log=$WORK/scan.log cache
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$SCANNER" -f "$bundle" >"$log" 2>&1 || true
    cat "$log"
    cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' 2>/dev/null | head -n 1)
    [ -n "$cache" ] || stop "the scanner wrote no cache entry for $bundle"
    cat "$cache"
    # Two classes, and what Ardour read of each: the mono effect, one input, and the stereo one,
    # two.
    local classes fact line
    classes=$(grep -c '<VST3Info ' "$cache" || true)
    [ "$classes" = 2 ] || fail "the scanner lists $classes classes, not 2"
    for class in 'Tavrenix 54617672656E69785377656570445633 1' \
        'Tavrenix Stereo 54617672656E6978537472656F563533 2'; do
        read -r -a words <<<"$class"
        local inputs=${words[-1]} uid=${words[-2]} name=${class% * *}
        line=$(grep -F "uid=\"$uid\"" "$cache" || true)
        [ -n "$line" ] || { fail "the scanner did not report $name ($uid)"; continue; }
        for fact in "name=\"$name\"" 'vendor="Tavrenix"' 'category="Fx|Modulation"' \
            "n_inputs=\"$inputs\"" 'n_outputs="2"' 'n_aux_inputs="0"' 'n_aux_outputs="0"' \
            'n_midi_inputs="0"' 'n_midi_outputs="0"'; do
            grep -qF "$fact" <<<"$line" || fail "the scanner did not report $fact for $name"
        done
    done
    if grep -qiE 'error|warning' "$log"; then fail "the scanner complained"; fi
    if [ "$failures" -eq 0 ]; then pass "Ardour's scanner reports both classes as expected"; fi
}

if [ $# -ge 1 ]; then
    scan "$BUNDLE"
    [ "$failures" -eq 0 ]
    exit
fi

SESSION=$TOP/tests/vst3/ardour/session.lua

# ---- can Ardour run here, and does it know the plug-in before the scan? ----------------------
ardour_probe "$WORK/probe.log" "before the scan it knows no Tavrenix VST 3 plug-in" \
    timeout "$ARDOUR_TIMEOUT" "$ARDOUR_LUA" "$SESSION" probe "$WORK"

# ---- the bundle in the home's VST 3 folder, scanned --------------------------------------------
mkdir -p "$HOME/.vst3"
ln -s "$BUNDLE" "$HOME/.vst3/tavrenix.vst3"
echo "vst3-ardour: ~/.vst3 holds only a link to $BUNDLE; scanning it"
scan "$HOME/.vst3/tavrenix.vst3"
[ "$failures" -eq 0 ] || ardour_finish

# ---- the inputs, and the renders ---------------------------------------------------------------
TAIL_SECONDS=1
declare -A INPUT LENGTH
for rate in 44100 48000; do
    INPUT[$rate]=$WORK/input-$rate.wav
    ardour_input "${INPUT[$rate]}" "$rate"
    LENGTH[$rate]=$FRAMES
    echo "vst3-ardour: input: $FRAMES samples of mono 32-bit float at $rate Hz," \
        "then $TAIL_SECONDS s of tail"
done

# NAME, the rate, what Ardour does, and the parameters by title (an underscore for a space) in
# their units, as Ardour and tavrenix-render both take them. The values are floats exactly
# (binary fractions), so that the decimal text means the same number to both. The exports' sweep
# stays OFF: the running engine plays the plug-in for an unknown time first. "save" keeps the
# session, with the plug-in's state, for the reopening below.
JOBS=(
    "triangle 44100 bounce Delay=0,Effect=81.25,Feedback=62.5,Sweep_Time=1250,Range=1.5,Sweep=1,Pan=-50"
    "sin 48000 bounce Delay=1.5,Effect=100,Feedback=87.5,Sweep_Time=300,Range=1.5,Sweep=2,Pan=100 save"
    "fixed 44100 export Delay=1.5,Effect=62.5,Feedback=50,Range=0,Sweep=0,Pan=-75"
    "fixed48 48000 export Delay=0.75,Effect=50,Feedback=25,Range=0,Sweep=0,Pan=0"
)

# tavrenix-render's reference for a job: the rate, the parameters, the file.
reference() {
    local rate=$1 list=$2 out=$3 params=() p
    IFS=, read -r -a settings <<<"$list"
    for p in "${settings[@]}"; do params+=(--param "${p//_/ }"); done
    "$RENDER" "${INPUT[$rate]}" "$out" --plugin "$BUNDLE" "${params[@]}" \
        --tail "$TAIL_SECONDS" --quiet
}

saved=()
for j in "${JOBS[@]}"; do
    read -r name rate kind list save <<<"$j"
    echo "vst3-ardour: $name: Ardour's $kind at $rate Hz, in a session of its own, with $list"
    job=$WORK/$name
    mkdir -p "$job"
    t0=$SECONDS
    if ardour_run "$job/ardour.log" "$SESSION" "$kind" "$job" "$rate" "${INPUT[$rate]}" \
        "${LENGTH[$rate]}" "$((rate * TAIL_SECONDS))" "$list" "$HOME/.vst3/tavrenix.vst3" ${save:+"$save"}
    then
        ardour_said "$job/ardour.log"
        pass "$name: Ardour found the bundle, ran it and rendered, in $((SECONDS - t0)) s"
    else
        ardour_failed "$job/ardour.log" $? "$name: the Ardour session failed"
        continue
    fi
    mapfile -t made <"$job/made.txt"
    if ! reference "$rate" "$list" "$job/reference.wav"; then
        fail "$name: tavrenix-render failed"
        continue
    fi
    ardour_compare "$job" "$kind" "$name: Ardour's $kind holds what tavrenix-render plays" \
        "$name: Ardour's $kind differs from tavrenix-render" "$job/reference.wav" "${made[@]}"
    [ -n "$save" ] && saved+=("$name $rate")
done

# ---- Tavrenix Stereo on a stereo track ----------------------------------------------------------
# The input's left channel is the mono input, its right the same reversed; Ardour's track holds
# the two as one region of two channels. Spread in its units, as its list's steps count them (0
# for 0°, 1 for 90°, 2 for 180°), as Ardour and tavrenix-render both take it.
STEREO_JOBS=(
    "stereo 44100 Delay=0.25,Effect=87.5,Feedback=75,Sweep_Time=1250,Range=1.25,Sweep=1,Spread=1"
    "stereo48 48000 Delay=1.5,Effect=62.5,Feedback=50,Sweep_Time=300,Range=0.75,Sweep=2,Spread=0"
)
for j in "${STEREO_JOBS[@]}"; do
    read -r name rate list <<<"$j"
    job=$WORK/$name
    mkdir -p "$job"
    ardour_stereo_input "${INPUT[$rate]}" "$job"
    echo "vst3-ardour: $name: Ardour's bounce of Tavrenix Stereo on a stereo track at $rate Hz," \
        "with $list"
    t0=$SECONDS
    if ardour_run "$job/ardour.log" "$SESSION" bounce "$job" "$rate" \
        "${INPUT[$rate]},$job/right.wav" "${LENGTH[$rate]}" "$((rate * TAIL_SECONDS))" "$list" \
        "$HOME/.vst3/tavrenix.vst3"; then
        ardour_said "$job/ardour.log"
        pass "$name: Ardour ran Tavrenix Stereo on a stereo track and bounced, in $((SECONDS - t0)) s"
    else
        ardour_failed "$job/ardour.log" $? "$name: the Ardour session failed"
        continue
    fi
    mapfile -t made <"$job/made.txt"
    params=()
    IFS=, read -r -a settings <<<"$list"
    for p in "${settings[@]}"; do params+=(--param "${p//_/ }"); done
    if ! "$RENDER" "$job/stereo.wav" "$job/reference.wav" --plugin "$BUNDLE" \
        --class "Tavrenix Stereo" "${params[@]}" --tail "$TAIL_SECONDS" --quiet; then
        fail "$name: tavrenix-render --class \"Tavrenix Stereo\" failed"
        continue
    fi
    ardour_compare "$job" bounce \
        "$name: Ardour's bounce holds what tavrenix-render --class \"Tavrenix Stereo\" plays" \
        "$name: Ardour's bounce differs from tavrenix-render --class \"Tavrenix Stereo\"" \
        "$job/reference.wav" "${made[@]}"
done

# ---- the saved session, reopened ----------------------------------------------------------------
# Ardour keeps the parameters' values twice beside the plug-in's state (getState's bytes, in
# base64): as <Port> values and as its controls' values. The second reopening takes both away
# (the controls put at 0), so that the plug-in's state alone must bring the values back.
for s in "${saved[@]}"; do
    read -r name rate <<<"$s"
    file=$WORK/$name/session/session.ardour
    chunk=$(sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$file" | head -n 1)
    if [ -n "$chunk" ] && printf %s "$chunk" | base64 -d >"$WORK/$name/state.bin" 2>/dev/null &&
        at=$(grep -obUa TVX3 "$WORK/$name/state.bin" | head -n 1 | cut -d: -f1) && [ -n "$at" ]
    then
        version=$(od -An -j $((at + 4)) -N 4 -t u4 "$WORK/$name/state.bin" | tr -s ' ')
        values=$(od -An -j $((at + 8)) -N 32 -t f4 -w32 "$WORK/$name/state.bin" | tr -s ' ')
        pass "$name: the saved session holds the plug-in's state (TVX3, version$version):$values"
    else
        fail "$name: the saved session holds no state of the plug-in"
    fi
    cp -r "$WORK/$name/session" "$WORK/$name-state-only"
    sed -i -E '/<Port id="[0-9]+" value="[^"]*"\/>/d' "$WORK/$name-state-only/session.ardour"
    sed -i -E 's/(<Controllable name="(Delay|Effect|Feedback|Sweep Time|Range|Sweep|Pan)" id="[0-9]+" flags="[^"]*" value=")[^"]*"/\10"/' \
        "$WORK/$name-state-only/session.ardour"
    if grep -qE '<Port id="[0-9]+" value=' "$WORK/$name-state-only/session.ardour" ||
        ! grep -qE '<Controllable name="Sweep Time" [^>]* value="0"' \
            "$WORK/$name-state-only/session.ardour"; then
        fail "$name: Ardour's copies of the values are still in the session file"
    fi
    for how in reopened state-only; do
        folder=$WORK/$name/session
        [ "$how" = state-only ] && folder=$WORK/$name-state-only
        job=$WORK/$name-$how
        mkdir -p "$job"
        echo "vst3-ardour: $name, $how: the saved session loaded in a fresh process and bounced"
        if ardour_run "$job/ardour.log" "$SESSION" reopen "$folder" "$job" "${LENGTH[$rate]}" \
            "$((rate * TAIL_SECONDS))"; then
            ardour_said "$job/ardour.log"
        else
            ardour_failed "$job/ardour.log" $? "$name, $how: the Ardour session failed"
            continue
        fi
        mapfile -t made <"$job/made.txt"
        # The first bounce matched this reference to the bit, so matching it is matching that.
        ardour_compare "$job" bounce \
            "$name, $how: the bounce holds the bits the session bounced before it was saved" \
            "$name, $how: the bounce differs from the one before the session was saved" \
            "$WORK/$name/reference.wav" "${made[@]}"
    done
done

ardour_finish
