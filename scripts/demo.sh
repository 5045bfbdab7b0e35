#!/usr/bin/env bash
# The main job: builds the plug-in and its renderer, makes a short dry signal, plays it through
# Tavrenix with program 0 and a few contrasting settings, and leaves a WAV file and a spectrogram
# of each in demo/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The renderer reads and writes sound files with libsndfile, parses its command line with CLI11
# and writes --list --json with nlohmann-json; sox draws the spectrograms.
require_packages "${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}" libsndfile1-dev libcli11-dev \
    nlohmann-json3-dev sox

echo "==== building (preset dev)"
build_preset dev

BUILD="$TOP/build/dev"
RENDER="$BUILD/tavrenix-render"
OUT="$TOP/demo"
mkdir -p "$OUT"

echo
echo "==== the panel a host draws for program 0"
"$RENDER" --list --program 0

echo
echo "==== the dry signal: noise bursts, a noise swell and a plucked-string phrase"
"$BUILD/tavrenix-demo-signal" "$OUT/dry.wav" --overwrite

# name | what it shows | options after --program 0
RENDERS=(
    "program0|program 0 as it stands (Sin sweep, short delay)|"
    "sweep-off|no sweep: a fixed comb|--param SWEEP=0"
    "sweep-triangle|Triangle sweep over a wider range|--param SWEEP=0.5 --param Range=0.6"
    "sweep-sin|Sin sweep over a wider range|--param SWEEP=1 --param Range=0.6"
    "delay-short|no sweep, the shortest delay|--param SWEEP=0 --param Delay=0"
    "delay-long|no sweep, the longest delay|--param SWEEP=0 --param Delay=1"
    "feedback-high|high feedback: the echoes ring|--param Feedback=0.9 --param Range=0.6"
    "pan-left|the accumulating path panned left|--path accumulating --param PAN=0"
)

spectrogram() {
    local wav=$1 title=$2
    sox -V1 "$wav" -n spectrogram -o "${wav%.wav}.png" -t "Tavrenix demo: $title" -c "$(basename "$wav")"
}

spectrogram "$OUT/dry.wav" "the dry signal"

echo
echo "==== rendering through Tavrenix"
for entry in "${RENDERS[@]}"; do
    IFS='|' read -r name title options <<<"$entry"
    echo "-- $name: $title"
    # shellcheck disable=SC2086  # the options are words on purpose
    "$RENDER" "$OUT/dry.wav" "$OUT/$name.wav" --program 0 $options --tail 1 --overwrite
    spectrogram "$OUT/$name.wav" "$title"
done

echo
echo "==== done: in $OUT"
for f in "$OUT"/dry.wav "$OUT"/dry.png; do echo "  $f"; done
for entry in "${RENDERS[@]}"; do
    IFS='|' read -r name _ _ <<<"$entry"
    echo "  $OUT/$name.wav  $OUT/$name.png"
done
echo "Listen with any player (e.g. play $OUT/sweep-sin.wav, from sox); the PNGs show the comb of"
echo "notches that the sweep moves up and down."
