#!/usr/bin/env bash
# The LV2 edition in two more of Debian's hosts. ecasound plays a sound file through it offline,
# in ecasound's own chain (which runs the plug-in in place: the input and the left output share a
# buffer), to the same samples, bit for bit, as tavrenix-render plays through the plug-in with
# the same control values. jalv runs it as a client of a JACK server (the dummy backend, no
# real-time scheduling, no sound card), with ecasound as the player feeding its input and the
# recorder taking its outputs: with the sweep off, the recording, once aligned on the input's
# first sample, is tavrenix-render's render bit for bit; with the Sin sweep, the echo of each
# impulse of a train comes at a lag that moves.
#
# The controls' ranges, defaults and scale points are read from the plug-in at run time
# (tavrenix-render --list --json), and every setting is chosen from them, so the check holds
# whatever units the controls take.
#
# TAVRENIX_BUILD_DIR names the build to use (default build/ci, which this script builds);
# KEEP_WORK=1 leaves the work folder (inputs, renders, recordings, logs) in place for a look.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages ecasound jalv jackd2 sox python3

check_build lv2-live
BUNDLE=$BUILD/tavrenix.lv2
RENDER=$BUILD/tavrenix-render
URI=urn:tavrenix:tavrenix
RATE=44100
# Frames per JACK period: the block jalv runs the plug-in in.
PERIOD=256

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-live.XXXXXX")

# The processes started in the background and the work folder, gone however the check ends.
CHECK=lv2-live
source "$(dirname "${BASH_SOURCE[0]}")/background.bash"

failures=0
pass() { echo "lv2-live: ok: $*"; }
fail() {
    echo "lv2-live: FAILED: $*"
    failures=$((failures + 1))
}
stop() {
    echo "lv2-live: FAILED: $*"
    exit 1
}
version() { dpkg-query -W -f='${Package} ${Version}' "$1"; }

for f in "$BUNDLE/manifest.ttl" "$BUNDLE/tavrenix.so" "$RENDER"; do
    [ -e "$f" ] || stop "$f is missing; build first"
done

# The hosts get a home of their own, so that no user configuration (~/.ecasound) is read, and a
# folder with nothing but the bundle, so that what they load comes from it.
export HOME=$WORK/home
mkdir -p "$HOME" "$WORK/lv2"
ln -s "$BUNDLE" "$WORK/lv2/tavrenix.lv2"
export LV2_PATH=$WORK/lv2

# The sample work, in Python (scripts/checks/lv2_live_samples.py).
py() { python3 "$TOP/scripts/checks/lv2_live_samples.py" "$@"; }

# ---- the controls, and the settings ------------------------------------------------------------
LISTING=$WORK/listing.json
"$RENDER" --list --json --plugin "$URI" >"$LISTING" 2>"$WORK/log" ||
    stop "tavrenix-render --list --json --plugin $URI: $(cat "$WORK/log")"
read -r IN_PORT LEFT_PORT RIGHT_PORT <<<"$(py ports "$LISTING")"
[ -n "$RIGHT_PORT" ] || stop "the listing does not name one audio input and two outputs"

# Each setting: a label, then symbol=choice for the controls it moves, the others at their
# defaults (see py controls for the choices). The JACK case compared with the render keeps the
# sweep off, so that what the plug-in plays does not depend on when it started: jalv runs it on
# the server's silence for an unknown time before the input arrives.
OFFLINE=(
    "defaults|"
    "fixed comb|sweep=@OFF delay=0.5 effect=0.875 feedback=0.75 pan=0.25"
    "triangle, wide, right|sweep=@Triangle delay=0.25 range=max sweep_time=min feedback=0.5 effect=max pan=max"
    "sin, ringing, left|sweep=@Sin delay=min range=0.625 sweep_time=0.125 feedback=0.9375 pan=min"
)
LIVE_FIXED="fixed comb|sweep=@OFF delay=0.375 effect=0.75 feedback=0.5"
# No feedback, so that each impulse has one echo to measure; the fastest, widest sweep from the
# shortest delay, so that the lag moves as far as it can between impulses.
LIVE_SIN="sin sweep|sweep=@Sin delay=min range=max sweep_time=min feedback=min effect=max"

settings=$(py controls "$LISTING" "${OFFLINE[@]}" "$LIVE_FIXED" "$LIVE_SIN" 2>"$WORK/log") ||
    stop "cannot choose the settings from the listing: $(cat "$WORK/log")"
mapfile -t SETTINGS <<<"$settings"

# Splits one line of py controls into label, ecasound's values and the symbol=value words.
setting() { IFS=$'\t' read -r label values words <<<"$1"; }
render_params() {
    local w
    params=()
    for w in $words; do params+=(--param "$w"); done
}

# ---- the inputs --------------------------------------------------------------------------------
# An impulse, then two seconds of noise (repeatable: sox -R) and half a second of silence for the
# echoes to ring out in, so that every host plays the same whole file. Mono, 32-bit float, quiet
# enough that no setting's echoes and feedback take the outputs to full scale, where ecasound
# would clip them.
IN=$WORK/input.wav
IMPULSE='\x00\x00\x80\x3e'  # 0.25 as a little-endian float
printf "$IMPULSE" >"$WORK/impulse.raw"
sox -R -n -r $RATE -c 1 -b 32 -e floating-point "$WORK/noise.wav" \
        synth 2 whitenoise gain -20 pad 0 0.5 &&
    sox -R -t f32 -r $RATE -c 1 "$WORK/impulse.raw" "$WORK/noise.wav" \
        -b 32 -e floating-point "$IN" ||
    stop "sox cannot make the input"
# The train for the sweep: impulses SPACING frames apart, each with room for its echo (the
# delay stays under 140 frames at any setting).
SPACING=1000
IMPULSES=132
TRAIN=$WORK/train.wav
{
    for _ in $(seq $IMPULSES); do
        printf "$IMPULSE"
        head -c $((4 * (SPACING - 1))) /dev/zero
    done
} >"$WORK/train.raw"
sox -t f32 -r $RATE -c 1 "$WORK/train.raw" -b 32 -e floating-point "$TRAIN" ||
    stop "sox cannot make the impulse train"
seconds() { awk -v f="$(soxi -s "$1")" -v r=$RATE 'BEGIN { printf "%.3f", f / r }'; }
echo "lv2-live: inputs: $(seconds "$IN") s (impulse, noise, silence) and $(seconds "$TRAIN") s" \
    "($IMPULSES impulses $SPACING frames apart), mono 32-bit float at $RATE Hz"

start=$SECONDS

# ---- ecasound, offline -------------------------------------------------------------------------
# ecasound sets every control it is not given to 0, not to the plug-in's default: each run names
# all of them, in port order. The chain has two channels because the output has: the plug-in's
# input reads the first, its outputs write both. -x writes the output afresh (ecasound would
# otherwise update an existing file).
echo "lv2-live: $(version ecasound)"
for i in "${!OFFLINE[@]}"; do
    setting "${SETTINGS[i]}"
    out=$WORK/ecasound-$i.wav
    ref=$WORK/render-$i.wav
    if ! timeout 60 ecasound -q -x -f:f32,1,$RATE -i "$IN" -elv2:"$URI,$values" \
        -f:f32,2,$RATE -o "$out" >"$WORK/log" 2>&1; then
        fail "ecasound ($label) failed: $(grep -v '^\*' "$WORK/log" | head -n 5)"
        continue
    fi
    render_params
    if ! "$RENDER" "$IN" "$ref" --plugin "$URI" "${params[@]}" --quiet >"$WORK/log" 2>&1; then
        fail "tavrenix-render ($label) failed: $(cat "$WORK/log")"
        continue
    fi
    if why=$(py same "$out" "$ref" 2>&1); then
        pass "$label: ecasound -elv2 plays the same $why as tavrenix-render --plugin $URI, bit for bit ($words)"
    else
        fail "$label: ecasound: $why"
    fi
done

# ---- jalv under a JACK server ------------------------------------------------------------------
# A server of this run's own (clients find it by JACK_DEFAULT_SERVER and never start one of their
# own), on the dummy backend, which keeps time with the system clock. In sync mode the server
# waits for every client in each period, and with a long client timeout a client slowed by a busy
# machine makes the period late but never loses its samples. Every step is 32-bit float:
# ecasound reads and writes the files' floats as they are, JACK's ports carry floats and jalv
# hands the ports' own buffers to the plug-in, so the recording can be held to the bit.
SERVER=tavrenix-live-$$
export JACK_DEFAULT_SERVER=$SERVER JACK_NO_START_SERVER=1
echo "lv2-live: $(version jackd2), server $SERVER on the dummy backend" \
    "($RATE Hz, $PERIOD frames)"
jackd --no-realtime --name "$SERVER" --sync --timeout 10000 \
    -d dummy -r $RATE -p $PERIOD >"$WORK/jackd.log" 2>&1 &
STARTED+=($!)
if ! timeout 15 jack_wait --server "$SERVER" --wait --timeout 10 >/dev/null 2>&1; then
    stop "the JACK server did not start: $(tail -n 5 "$WORK/jackd.log")"
fi

# jalv's console reads commands from its standard input and quits at its end: it gets a pipe
# that this script holds open.
mkfifo "$WORK/jalv.stdin"
exec 7<>"$WORK/jalv.stdin"

# Runs one case: jalv with the setting's controls, and one ecasound that plays INPUT into jalv's
# input and records jalv's outputs to OUT for SECONDS, both chains in the same JACK periods. Run
# in this shell, not a subshell, so that the exit trap knows jalv's process; on failure it leaves
# the reason in why.
live() {
    local input=$1 out=$2 secs=$3 client=tavrenix-jalv-$$ pid i w controls=()
    for w in $words; do controls+=(-c "$w"); done
    jalv -n "$client" -x "${controls[@]}" "$URI" <&7 >"$out.jalv.log" 2>&1 &
    pid=$!
    STARTED+=($pid)
    for i in $(seq 100); do
        jack_lsp 2>/dev/null | grep -qxF "$client:$RIGHT_PORT" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if ! jack_lsp 2>/dev/null | grep -qxF "$client:$RIGHT_PORT"; then
        why="jalv did not bring up its ports: $(tail -n 5 "$out.jalv.log")"
        stop_process $pid
        return 1
    fi
    # -z:nodb: ecasound reads and writes its files in the period itself, with no buffering
    # thread whose lag could leave a gap.
    if ! timeout 60 ecasound -q -x -z:nodb -G:jack,tavrenix-ecasound-$$,notransport -t:"$secs" \
        -a:play -f:f32,1,$RATE -i "$input" -o "jack_multi,$client:$IN_PORT" \
        -a:record -f:f32,2,$RATE -i "jack_multi,$client:$LEFT_PORT,$client:$RIGHT_PORT" \
        -o "$out" >"$out.ecasound.log" 2>&1; then
        why="ecasound failed: $(grep -v '^\*' "$out.ecasound.log" | head -n 5)"
        stop_process $pid
        return 1
    fi
    stop_process $pid
}

echo "lv2-live: $(version jalv)"
setting "${SETTINGS[${#OFFLINE[@]}]}"
rec=$WORK/jalv-fixed.wav
ref=$WORK/render-fixed.wav
render_params
t0=$SECONDS
# One second more than the input: the recording starts a few periods before the input arrives.
if ! live "$IN" "$rec" "$(awk -v s="$(seconds "$IN")" 'BEGIN { print s + 1 }')"; then
    fail "$label: $why"
elif ! "$RENDER" "$IN" "$ref" --plugin "$URI" "${params[@]}" --quiet >"$WORK/log" 2>&1; then
    fail "tavrenix-render ($label) failed: $(cat "$WORK/log")"
elif why=$(py aligned "$rec" "$ref" 2>&1); then
    pass "$label: jalv under JACK, recorded, holds tavrenix-render's $why, bit for bit, in $((SECONDS - t0)) s ($words)"
else
    fail "$label: jalv under JACK: $why"
fi

setting "${SETTINGS[${#OFFLINE[@]} + 1]}"
rec=$WORK/jalv-sin.wav
t0=$SECONDS
if ! live "$TRAIN" "$rec" "$(awk -v s="$(seconds "$TRAIN")" 'BEGIN { print s + 1 }')"; then
    fail "$label: $why"
elif ! lags=$(py lags "$rec" $SPACING $IMPULSES 2>&1); then
    fail "$label: jalv under JACK: $lags"
else
    # The lag must sweep over a good part of the delay line's reach, and come back: a sweep
    # stuck at one end, or one that never returns, fails.
    read -r low high turns < <(awk '{
        low = high = $1
        for (i = 1; i <= NF; i++) { if ($i < low) low = $i; if ($i > high) high = $i }
        for (i = 2; i < NF; i++) if (($i - $(i - 1)) * ($(i + 1) - $i) < 0) turns++
        print low, high, turns + 0 }' <<<"$lags")
    if awk -v l="$low" -v h="$high" -v t="$turns" 'BEGIN { exit !(h - l >= 16 && t >= 2) }'; then
        pass "$label: jalv under JACK: the echoes of $IMPULSES impulses come $low to $high frames after them, turning $turns times, in $((SECONDS - t0)) s ($words)"
    else
        fail "$label: jalv under JACK: the echoes' lag does not sweep (from $low to $high frames, $turns turns): $(cut -c1-200 <<<"$lags")"
    fi
fi

echo "lv2-live: took $((SECONDS - start)) s"
if [ $failures -eq 0 ]; then echo "lv2-live: passed"; else echo "lv2-live: $failures checks failed"; fi
exit $((failures > 0))
