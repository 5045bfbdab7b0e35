# Shared by the checks that play an edition in a headless Ardour 7 session (lv2-ardour.sh and
# vst3-ardour.sh): a work folder, a home of Ardour's own, the probe that tells whether Ardour can
# run here at all, the input file and the comparison with tavrenix-render. Sourced after
# common.sh, with CHECK set to the check's name; not a check itself (test.sh runs the *.sh).
# The Lua they share is in tests/ardour/.
ARDOUR_LUA=ardour7-lua
ARDOUR_TESTS=$TOP/tests/ardour
# Seconds allowed for one Ardour session; one takes about three.
ARDOUR_TIMEOUT=120

failures=0
pass() { echo "$CHECK: ok: $*"; }
fail() {
    echo "$CHECK: FAILED: $*"
    failures=$((failures + 1))
}
stop() {
    echo "$CHECK: FAILED: $*"
    exit 1
}

# Makes the work folder WORK (removed at the end unless KEEP_WORK is set), and gives Ardour a home
# of its own in it, so that no user configuration, cache or plug-in list is read or written. It
# holds the export format and preset the exports use: 32-bit float WAV, no dither, no normalising.
ardour_work() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-$CHECK.XXXXXX")
    if [ -n "${KEEP_WORK:-}" ]; then
        trap 'echo "$CHECK: the work folder stays in $WORK"' EXIT
    else
        trap 'rm -rf "$WORK"' EXIT
    fi
    export HOME=$WORK/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
    mkdir -p "$XDG_CONFIG_HOME/ardour7/export"
    cp "$ARDOUR_TESTS/float32.format" "$ARDOUR_TESTS/float32.preset" \
        "$XDG_CONFIG_HOME/ardour7/export/"
}

# The scripts' own lines from a log, without Ardour's chatter around them.
ardour_said() { grep -E '^(ardour|compare): ' "$1" | sed "s/^/$CHECK:   /" || true; }

# Runs a Lua script in ardour7-lua with the arguments that follow, output to the log.
ardour_run() {
    local log=$1
    shift
    timeout "$ARDOUR_TIMEOUT" "$ARDOUR_LUA" "$@" >"$log" 2>&1
}

# Runs the probe session (the command that follows, output to the log) and says what it showed.
# Exit status 77 is the session not starting an audio engine, not even on the Dummy backend:
# that ends the check with a skip, but only where Ardour itself says so.
ardour_probe() {
    local log=$1 what=$2
    shift 2
    echo "$CHECK: $("$ARDOUR_LUA" --version 2>&1 | head -n 1)"
    local rc=0 reason
    "$@" >"$log" 2>&1 || rc=$?
    if [ $rc -eq 0 ]; then
        ardour_said "$log"
        pass "Ardour runs headless, and $what"
        return
    fi
    reason=$(grep -m 1 -E 'Cannot (create|start) Audio/MIDI engine|Ardour failed to initialize' \
        "$log" || true)
    if [ $rc -eq 77 ] && [ -n "$reason" ]; then
        ardour_said "$log"
        echo "$CHECK: skipped: Ardour cannot start an audio engine here (it says: $reason)"
        exit 0
    fi
    tail -n 20 "$log"
    stop "the probe session failed (exit $rc)"
}

# Writes FILE at RATE: three seconds that sound from the very first sample to the last (a rising
# tone over pink noise), so that a fade or declick at either end of the region would show. Sets
# FRAMES to its length in samples.
ardour_input() {
    local file=$1 rate=$2
    sox -R -n -r "$rate" -c 1 -b 32 -e floating-point "$file" \
        synth 3 sine 110-1760 synth 3 pinknoise mix gain -2 || stop "sox cannot make the input"
    FRAMES=$(soxi -s "$file" 2>/dev/null || true)
    [[ "$FRAMES" =~ ^[1-9][0-9]*$ ]] || stop "soxi cannot tell the length of $file"
}

# Makes the stereo input in DIR from the mono input IN: its left channel IN itself, its right the
# same reversed, as DIR/right.wav (the second file Ardour's stereo track imports) and both
# together as DIR/stereo.wav (what tavrenix-render is given).
ardour_stereo_input() {
    local in=$1 dir=$2
    sox "$in" "$dir/right.wav" reverse && sox -M "$in" "$dir/right.wav" "$dir/stereo.wav" ||
        stop "sox cannot make the stereo input"
}

# After a failed session: the scripts' lines and Ardour's errors from the log, and a failure.
ardour_failed() {
    local log=$1 rc=$2
    shift 2
    ardour_said "$log"
    grep -E '^Error|\[ERROR\]' "$log" | grep -v 'encoder is not available' | head -n 10 || true
    fail "$* (exit $rc)"
}

# Compares what Ardour made (FILES, the channels in order) with the reference, bit for bit, in a
# log in DIR, and passes or fails with the message that fits. On its way to the master bus, Ardour adds the track's outputs into buffers that
# start at +0, and +0 + -0 is +0: an export may turn -0 into +0, and nothing else. A bounce writes
# the track's outputs as the plug-in leaves them and must match to the bit.
ardour_compare() {
    local dir=$1 kind=$2 same=$3 differs=$4 ref=$5
    shift 5
    local zero=()
    if [ "$kind" = export ]; then zero=(any-zero-sign); fi
    if "$ARDOUR_LUA" "$ARDOUR_TESTS/compare.lua" "${zero[@]}" "$ref" "$@" >"$dir/compare.log" 2>&1
    then
        ardour_said "$dir/compare.log"
        pass "$same"
    else
        ardour_said "$dir/compare.log"
        grep -v '^compare: ' "$dir/compare.log" | head -n 5 || true
        fail "$differs"
    fi
}

# The last lines: the time taken since START and the verdict, as the exit status too.
ardour_finish() {
    echo "$CHECK: took $((SECONDS - ARDOUR_START)) s"
    if [ $failures -ne 0 ]; then
        echo "$CHECK: $failures failures"
        exit 1
    fi
    echo "$CHECK: passed"
}
ARDOUR_START=$SECONDS
