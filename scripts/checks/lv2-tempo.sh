#!/usr/bin/env bash
# The LV2 edition's Sync in a live host: jalv runs it as a client of a JACK server of this
# check's own (the dummy backend, no real-time scheduling, no sound card), whose transport
# jack_transport rolls as the timebase master at a tempo it sets, and then changes; jalv hands the
# tempo and the transport to the plug-in as time:Position objects. ecasound, as JACK clients,
# plays an impulse train into jalv and records it: with Sync at 2 beats, the sweep's course (the
# echoes' lag from one upward crossing of its middle to the next) lasts 2 beats at the first
# tempo, then 2 beats at the second.
#
# TAVRENIX_BUILD_DIR names the build to use (default build/ci, which this script builds);
# KEEP_WORK=1 leaves the work folder (the train, the recording, the logs) in place for a look.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages ecasound jalv jackd2 sox python3

check_build lv2-tempo
BUNDLE=$BUILD/tavrenix.lv2
URI=urn:tavrenix:tavrenix
RATE=44100
PERIOD=256
# The tempos, and the course 2 beats at each lasts, in ms.
FIRST_TEMPO=150
SECOND_TEMPO=100
FIRST_COURSE=800
SECOND_COURSE=1200
# How near each course must keep to its tempo's: 0.1 %, as the LV2 tests hold it (the crossings fall
# between impulses 10 ms apart).
TOLERANCE=0.001
# When the tempo changes, in seconds after the recording starts.
CHANGE_AFTER=4.5

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-tempo.XXXXXX")

# The processes started in the background and the work folder, gone however the check ends.
CHECK=lv2-tempo
source "$(dirname "${BASH_SOURCE[0]}")/background.bash"

stop() {
    echo "lv2-tempo: FAILED: $*"
    exit 1
}
version() { dpkg-query -W -f='${Package} ${Version}' "$1"; }

[ -e "$BUNDLE/manifest.ttl" ] || stop "$BUNDLE is missing; build first"
export HOME=$WORK/home
mkdir -p "$HOME" "$WORK/lv2"
ln -s "$BUNDLE" "$WORK/lv2/tavrenix.lv2"
export LV2_PATH=$WORK/lv2
py() { python3 "$TOP/scripts/checks/lv2_live_samples.py" "$@"; }

# ---- the impulse train ---------------------------------------------------------------------------
# An impulse every 10 ms for 10 s, each echo alone (no feedback) before the next impulse.
SPACING=441
IMPULSES=1000
TRAIN=$WORK/train.wav
{
    for _ in $(seq $IMPULSES); do
        printf '\x00\x00\x80\x3e' # 0.25 as a little-endian float
        head -c $((4 * (SPACING - 1))) /dev/zero
    done
} >"$WORK/train.raw"
sox -t f32 -r $RATE -c 1 "$WORK/train.raw" -b 32 -e floating-point "$TRAIN" ||
    stop "sox cannot make the impulse train"

# ---- the server and the transport master ---------------------------------------------------------
SERVER=tavrenix-tempo-$$
export JACK_DEFAULT_SERVER=$SERVER JACK_NO_START_SERVER=1
echo "lv2-tempo: $(version jackd2), server $SERVER on the dummy backend ($RATE Hz, $PERIOD frames)"
jackd --no-realtime --name "$SERVER" --sync --timeout 10000 \
    -d dummy -r $RATE -p $PERIOD >"$WORK/jackd.log" 2>&1 &
STARTED+=($!)
timeout 15 jack_wait --server "$SERVER" --wait --timeout 10 >/dev/null 2>&1 ||
    stop "the JACK server did not start: $(tail -n 5 "$WORK/jackd.log")"

# jack_transport and jalv read commands from their standard input and quit at its end: each gets
# a pipe this script holds open.
mkfifo "$WORK/transport.stdin" "$WORK/jalv.stdin"
exec 8<>"$WORK/transport.stdin" 7<>"$WORK/jalv.stdin"
jack_transport <&8 >"$WORK/transport.log" 2>&1 &
STARTED+=($!)
printf 'master\ntempo %s\n' "$FIRST_TEMPO" >&8

# ---- jalv ----------------------------------------------------------------------------------------
# Sync at 2 beats; a Triangle, whose course is two SweepTimes as the echoes measure them, over a
# delay that keeps each echo several samples from its impulse.
CLIENT=tavrenix-jalv-$$
CONTROLS=(-c sync=4 -c sweep=1 -c delay=0.5 -c range=1 -c feedback=0 -c effect=100)
echo "lv2-tempo: $(version jalv): ${CONTROLS[*]}"
jalv -n "$CLIENT" -x "${CONTROLS[@]}" "$URI" <&7 >"$WORK/jalv.log" 2>&1 &
JALV=$!
STARTED+=($JALV)
for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -qxF "$CLIENT:out_right" && break
    kill -0 $JALV 2>/dev/null || break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -qxF "$CLIENT:out_right" ||
    stop "jalv did not bring up its ports: $(tail -n 5 "$WORK/jalv.log")"
echo play >&8

# ---- the recording, with the tempo changed on the way --------------------------------------------
start=$SECONDS
(sleep "$CHANGE_AFTER" && printf 'tempo %s\n' "$SECOND_TEMPO" >&8) &
STARTED+=($!)
REC=$WORK/recording.wav
timeout 60 ecasound -q -x -z:nodb -G:jack,tavrenix-ecasound-$$,notransport -t:11 \
    -a:play -f:f32,1,$RATE -i "$TRAIN" -o "jack_multi,$CLIENT:in" \
    -a:record -f:f32,2,$RATE -i "jack_multi,$CLIENT:out_left,$CLIENT:out_right" \
    -o "$REC" >"$WORK/ecasound.log" 2>&1 ||
    stop "ecasound failed: $(grep -v '^\*' "$WORK/ecasound.log" | head -n 5)"

courses=$(py courses "$REC" $SPACING $IMPULSES $RATE 2>&1) || stop "$courses"
echo "lv2-tempo: the sweep's courses, in ms: $courses"
# At least three courses at the first tempo's length, then, after at most one that the change
# cut, at least two at the second's to the end.
verdict=$(awk -v first=$FIRST_COURSE -v second=$SECOND_COURSE -v tol=$TOLERANCE '{
    phase = 1; n1 = n2 = cut = 0
    for (i = 1; i <= NF; i++) {
        near1 = ($i - first) ^ 2 <= (first * tol) ^ 2
        near2 = ($i - second) ^ 2 <= (second * tol) ^ 2
        if (phase == 1 && near1) { n1++; continue }
        if (near2) { phase = 2; n2++; continue }
        if (phase == 1 && n1 > 0 && cut == 0) { cut = 1; phase = 2; continue }
        # the first course after jalv started may be cut short by the restart
        if (i == 1) continue
        print "course " i " lasts " $i " ms, neither " first " nor " second; exit
    }
    if (n1 < 3 || n2 < 2) { print n1 " courses at " first " ms and " n2 " at " second; exit }
    print "ok", n1, n2 }' <<<"$courses")
if [[ "$verdict" == ok* ]]; then
    read -r _ n1 n2 <<<"$verdict"
    echo "lv2-tempo: ok: jalv under JACK with Sync at 2 beats: $n1 courses of $FIRST_COURSE ms at" \
        "$FIRST_TEMPO bpm, then $n2 of $SECOND_COURSE ms at $SECOND_TEMPO bpm, in $((SECONDS - start)) s"
    echo "lv2-tempo: passed"
else
    stop "jalv under JACK with Sync at 2 beats: $verdict"
fi
