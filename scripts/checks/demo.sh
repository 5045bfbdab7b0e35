#!/usr/bin/env bash
# README's main job end to end: runs scripts/demo.sh as a user would and checks that it left every
# WAV file and spectrogram it promises in demo/, and that each setting sounds different from the
# dry signal and from every other setting.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

NAMES=(dry program0 sweep-off sweep-triangle sweep-sin delay-short delay-long feedback-high pan-left)
LOG=build/demo-check.log
mkdir -p build

failures=0
fail() {
    echo "demo: FAILED: $*"
    failures=$((failures + 1))
}

# Files left by an earlier run would hide a demo that no longer makes them.
for name in "${NAMES[@]}"; do rm -f "demo/$name.wav" "demo/$name.png"; done

start=$SECONDS
echo "demo: running scripts/demo.sh (output in $LOG)"
if ! bash scripts/demo.sh >"$LOG" 2>&1; then
    tail -n 20 "$LOG"
    fail "scripts/demo.sh exited non-zero"
fi

for name in "${NAMES[@]}"; do
    [ -s "demo/$name.wav" ] || fail "demo/$name.wav is missing or empty"
    # Every PNG file starts with the same eight bytes.
    if [ "$(head -c 8 "demo/$name.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        fail "demo/$name.png is missing or not a PNG picture"
    fi
done

for ((i = 0; i < ${#NAMES[@]}; i++)); do
    for ((j = i + 1; j < ${#NAMES[@]}; j++)); do
        a=demo/${NAMES[i]}.wav
        b=demo/${NAMES[j]}.wav
        [ -s "$a" ] && [ -s "$b" ] && cmp -s "$a" "$b" && fail "$a and $b are the same file"
    done
done

if [ $failures -eq 0 ]; then
    echo "demo: checked ${#NAMES[@]} WAV files and ${#NAMES[@]} spectrograms in demo/, all different, in $((SECONDS - start)) s"
fi
exit $((failures > 0))
