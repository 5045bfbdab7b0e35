#!/usr/bin/env bash
# The LV2 bundle as Debian's own LV2 tools see it: its Turtle files pass lv2_validate, lilv's
# lv2ls and lv2info find both plug-ins, the mono one's twelve ports and the stereo one's thirteen,
# in a folder that holds nothing else, and lv2apply (which offers no features and leaves the atom
# input unconnected) plays a sound file through the mono one to the same samples, bit for bit, as
# tavrenix-render plays through the VST build's accumulating path with the same control values.
# lv2apply and ecasound (whose chain runs a plug-in in place) play a stereo file through Tavrenix
# Stereo to the samples tavrenix-render plays through it.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages lv2-dev lilv-utils sordi mda-lv2 ecasound sox
echo "lv2-hosts: building preset ci"
build_preset ci >/dev/null

BUILD=$TOP/build/ci
BUNDLE=$BUILD/tavrenix.lv2
URI=urn:tavrenix:tavrenix
STEREO_URI=urn:tavrenix:tavrenix-stereo
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failures=0
pass() { echo "lv2-hosts: ok: $*"; }
fail() {
    echo "lv2-hosts: FAILED: $*"
    failures=$((failures + 1))
}

# lv2_validate checks the files against every installed LV2 vocabulary; it exits non-zero when
# some statements break one, and reports others as errors while exiting 0.
if report=$(lv2_validate "$BUNDLE/manifest.ttl" "$BUNDLE/tavrenix.ttl" \
    "$BUNDLE/tavrenix-stereo.ttl" "$BUNDLE/presets.ttl" 2>&1) &&
    grep -q '^Found 0 errors' <<<"$report"; then
    pass "lv2_validate: $(grep -m1 '^Found' <<<"$report")"
else
    fail "lv2_validate rejects the bundle's Turtle files:"$'\n'"$(grep -v '^Skipping' <<<"$report")"
fi

# A folder with nothing but the bundle, so that whatever the tools find comes from it.
mkdir -p "$WORK/lv2" "$WORK/vocabulary"
ln -s "$BUNDLE" "$WORK/lv2/tavrenix.lv2"
export LV2_PATH=$WORK/lv2

listed=$(lv2ls 2>&1) || true
for uri in "$URI" "$STEREO_URI"; do
    if grep -qxF "$uri" <<<"$listed"; then
        pass "lv2ls lists $uri"
    else
        fail "lv2ls does not list $uri; it says: $(paste -sd' ' <<<"$listed")"
    fi
done

# The ports each plug-in must have, as lv2info's records give them: index, symbol, audio or
# control, input or output; then the fewest factory presets.
expected_ports() {
    local index=$1 symbol
    shift
    for symbol in "$@"; do
        echo "$index $symbol control input"
        index=$((index + 1))
    done
    echo "$index events atom input"
}
MONO_PORTS="0 in audio input
1 out_left audio output
2 out_right audio output
$(expected_ports 3 delay effect feedback sweep_time range sweep pan sync)"
STEREO_PORTS="0 in_left audio input
1 in_right audio input
2 out_left audio output
3 out_right audio output
$(expected_ports 4 delay effect feedback sweep_time range sweep spread sync)"
PLUGINS=("$URI|$MONO_PORTS|6" "$STEREO_URI|$STEREO_PORTS|10")

ln -s /usr/lib/lv2/core.lv2 "$WORK/vocabulary/core.lv2"
for plugin in "${PLUGINS[@]}"; do
    # URI|ports, over several lines|presets
    uri=${plugin%%|*}
    fewest=${plugin##*|}
    expected=${plugin#*|}
    expected=${expected%|*}
    info=$(lv2info "$uri" 2>"$WORK/log") || true
    ports=$(awk '
        /^\tPort [0-9]+:/ { if (n != "") print n, s, k, d; n = $2; sub(":", "", n); s = k = d = "" }
        /#AudioPort/ { k = "audio" }
        /#ControlPort/ { k = "control" }
        /#AtomPort/ { k = "atom" }
        /#InputPort/ { d = "input" }
        /#OutputPort/ { d = "output" }
        /Symbol:/ { s = $2 }
        END { if (n != "") print n, s, k, d }' <<<"$info")
    if [ "$ports" = "$expected" ]; then
        pass "lv2info shows $uri's $(grep -c . <<<"$ports") ports: $(cut -d' ' -f2 <<<"$ports" | paste -sd' ')"
    else
        fail "lv2info shows other ports of $uri than expected:"$'\n'"$ports"$'\n'"expected:"$'\n'"$expected"$'\n'"$(cat "$WORK/log")"
    fi

    # The factory presets, as hosts list them (the labels under "Presets:", up to the first port).
    presets=$(awk '/^\tPresets:/ { on = 1; next } /^\tPort / { on = 0 } on && NF { sub(/^[ \t]+/, ""); print }' <<<"$info")
    if [ "$(grep -c . <<<"$presets")" -ge "$fewest" ]; then
        pass "lv2info lists $(grep -c . <<<"$presets") presets of $uri: $(paste -sd, <<<"$presets")"
    else
        fail "lv2info lists fewer than $fewest presets of $uri: $(paste -sd, <<<"$presets")"
    fi

    # lilv knows a plug-in's class only from the core vocabulary's list of classes: this one look
    # has that vocabulary beside the bundle.
    info=$(LV2_PATH=$WORK/lv2:$WORK/vocabulary lv2info "$uri" 2>/dev/null) || true
    if grep -qE '^\s*Class:\s+Flanger' <<<"$info"; then
        pass "lv2info gives $uri the class Flanger"
    else
        fail "lv2info does not give $uri the class Flanger"
    fi
    # What hosts show after "by" (Ardour) or as the vendor (Audacity): the maintainer's name.
    if grep -qE '^\s*Author:\s+Tavrenix$' <<<"$info"; then
        pass "lv2info gives $uri the author Tavrenix"
    else
        fail "lv2info gives $uri the author '$(sed -n 's/^\s*Author:\s*//p' <<<"$info")', not Tavrenix"
    fi
done

# An unsigned little-endian integer of a file: FILE BYTES OFFSET.
le() { od -An -t "u$2" -j "$3" -N "$2" --endian=little "$1" | tr -d ' '; }
# BYTES bytes of a file from OFFSET: FILE OFFSET BYTES [OUT].
bytes() {
    dd if="$1" of="${4:-/dev/stdout}" bs=64K iflag=skip_bytes,count_bytes skip="$2" count="$3" \
        status=none
}

# Writes the samples of a 2-channel 32-bit float WAV file, as they are stored, to a second file;
# fails naming what else the file holds. Read from the file's chunks, not through a converter that
# would round or clip: the two renders must agree to the bit.
wav_samples() {
    local file=$1 out=$2 size offset=12 id length format="" channels="" bits=""
    size=$(stat -c %s "$file")
    if [ "$(bytes "$file" 0 4)" != RIFF ] || [ "$(bytes "$file" 8 4)" != WAVE ]; then
        echo "$file is not a WAV file"
        return 1
    fi
    while [ $((offset + 8)) -le "$size" ]; do
        id=$(bytes "$file" "$offset" 4)
        length=$(le "$file" 4 $((offset + 4)))
        if [ "$id" = "fmt " ]; then
            format=$(le "$file" 2 $((offset + 8)))
            channels=$(le "$file" 2 $((offset + 10)))
            bits=$(le "$file" 2 $((offset + 22)))
            # The extensible form keeps the real format code at the start of its sub-format.
            [ "$format" -eq 65534 ] && format=$(le "$file" 2 $((offset + 32)))
        elif [ "$id" = data ]; then
            if [ "$format" != 3 ] || [ "$bits" != 32 ] || [ "$channels" != 2 ]; then
                echo "$file holds $channels channels of $bits-bit samples in format $format, not 2 of 32-bit float"
                return 1
            fi
            bytes "$file" $((offset + 8)) "$length" "$out"
            return 0
        fi
        offset=$((offset + 8 + length + length % 2))
    done
    echo "$file has no samples"
    return 1
}

# The same settings by LV2 symbol, in the controls' units, and by VST parameter name, as the
# normalised values they stand for. Values a float holds exactly (binary fractions, the ends of a
# range), so that however each tool reads a number it gets the same one, and each unit value
# gives exactly the normalised one.
SYMBOLS=(delay effect feedback sweep_time range sweep pan)
NAMES=(Delay Effect Feedback SweepTime Range SWEEP PAN)
# Each setting: one value per control in that order, "-" leaving it at its default; in units for
# LV2, then normalised for the VST build.
SETTINGS=(
    "defaults|- - - - - - -|- - - - - - -"
    "triangle, panned|- 87.5 75 2500 1.5151515 1 -50|- 0.875 0.75 0.125 1 0.5 0.25"
    "fixed comb, long delay|1.5151515 - 93.75 - - 0 100|1 - 0.9375 - - 0 1"
)

echo "lv2-hosts: writing the dry signal"
"$BUILD/tavrenix-demo-signal" "$WORK/dry.wav" >/dev/null
for setting in "${SETTINGS[@]}"; do
    IFS='|' read -r label units normalised <<<"$setting"
    read -r -a values <<<"$units"
    read -r -a vstValues <<<"$normalised"
    controls=()
    params=()
    for i in "${!SYMBOLS[@]}"; do
        [ "${values[i]}" != - ] && controls+=(-c "${SYMBOLS[i]}" "${values[i]}")
        [ "${vstValues[i]}" != - ] && params+=(--param "${NAMES[i]}=${vstValues[i]}")
    done
    rm -f "$WORK/lv2.wav" "$WORK/vst.wav"
    # lv2apply writes its output in the input's format: here 32-bit float WAV.
    if ! lv2apply -i "$WORK/dry.wav" -o "$WORK/lv2.wav" "${controls[@]}" "$URI" >"$WORK/log" 2>&1; then
        fail "lv2apply ($label) failed: $(cat "$WORK/log")"
        continue
    fi
    if ! "$BUILD/tavrenix-render" "$WORK/dry.wav" "$WORK/vst.wav" --path accumulating \
        "${params[@]}" --quiet >"$WORK/log" 2>&1; then
        fail "tavrenix-render ($label) failed: $(cat "$WORK/log")"
        continue
    fi
    if ! why=$(wav_samples "$WORK/lv2.wav" "$WORK/lv2.raw") ||
        ! why=$(wav_samples "$WORK/vst.wav" "$WORK/vst.raw"); then
        fail "$label: $why"
    elif ! difference=$(cmp "$WORK/lv2.raw" "$WORK/vst.raw" 2>&1); then
        # cmp counts bytes from 1; a stereo frame of floats is 8 of them.
        byte=$(sed -n 's/.* byte \([0-9]*\).*/\1/p' <<<"$difference")
        [ -n "$byte" ] && difference="first at frame $(((byte - 1) / 8)) (byte $byte)"
        fail "$label: lv2apply and tavrenix-render --path accumulating differ: $difference"
    else
        pass "$label: lv2apply plays the same $(($(stat -c %s "$WORK/lv2.raw") / 8)) stereo frames as tavrenix-render --path accumulating, bit for bit (${controls[*]:-no controls})"
    fi
done

# Tavrenix Stereo over a stereo file: the dry signal on the left and the same reversed on the
# right, quiet, because ecasound clips every sample it writes at full scale, floats too. Each
# setting gives every control, in port order (ecasound sets a control it is not given to 0, not
# to its default), in values a float holds exactly; Sync stays Off, as none of these hosts gives
# a tempo. lv2apply takes them by symbol; ecasound's chain runs the plug-in in place, each input
# sharing its buffer with the output of its side.
STEREO_SYMBOLS=(delay effect feedback sweep_time range sweep spread sync)
STEREO_SETTINGS=(
    "triangle, a quarter apart|0.25 87.5 75 2500 1.25 1 1 0"
    "sin together, long delay|1.5 62.5 50 1000 0.5 2 0 0"
    "fixed comb, opposite|0.5 100 93.75 4000 0 0 2 0"
)
sox "$WORK/dry.wav" "$WORK/reversed.wav" reverse 2>/dev/null &&
    sox -M -v 0.25 "$WORK/dry.wav" -v 0.25 "$WORK/reversed.wav" -b 32 -e floating-point \
        "$WORK/stereo.wav" 2>/dev/null ||
    fail "sox cannot make the stereo input"
for setting in "${STEREO_SETTINGS[@]}"; do
    IFS='|' read -r label units <<<"$setting"
    read -r -a values <<<"$units"
    controls=()
    params=()
    for i in "${!STEREO_SYMBOLS[@]}"; do
        controls+=(-c "${STEREO_SYMBOLS[i]}" "${values[i]}")
        params+=(--param "${STEREO_SYMBOLS[i]}=${values[i]}")
    done
    rm -f "$WORK"/stereo-*.wav
    if ! "$BUILD/tavrenix-render" "$WORK/stereo.wav" "$WORK/stereo-render.wav" \
        --plugin "$STEREO_URI" "${params[@]}" --quiet >"$WORK/log" 2>&1; then
        fail "tavrenix-render --plugin $STEREO_URI ($label) failed: $(cat "$WORK/log")"
        continue
    fi
    if ! why=$(wav_samples "$WORK/stereo-render.wav" "$WORK/stereo-render.raw"); then
        fail "$label: $why"
        continue
    fi
    for host in lv2apply ecasound; do
        if [ $host = lv2apply ]; then
            lv2apply -i "$WORK/stereo.wav" -o "$WORK/stereo-$host.wav" "${controls[@]}" \
                "$STEREO_URI" >"$WORK/log" 2>&1
        else
            timeout 60 ecasound -q -x -f:f32,2,44100 -i "$WORK/stereo.wav" \
                -elv2:"$STEREO_URI,$(tr ' ' , <<<"$units")" -f:f32,2,44100 \
                -o "$WORK/stereo-$host.wav" >"$WORK/log" 2>&1
        fi || {
            fail "$host ($label) failed to play $STEREO_URI: $(grep -v '^\*' "$WORK/log" | head -n 5)"
            continue
        }
        if ! why=$(wav_samples "$WORK/stereo-$host.wav" "$WORK/stereo-$host.raw"); then
            fail "$label: $host: $why"
        elif ! difference=$(cmp "$WORK/stereo-$host.raw" "$WORK/stereo-render.raw" 2>&1); then
            byte=$(sed -n 's/.* byte \([0-9]*\).*/\1/p' <<<"$difference")
            [ -n "$byte" ] && difference="first at frame $(((byte - 1) / 8)) (byte $byte)"
            fail "$label: $host and tavrenix-render --plugin $STEREO_URI differ: $difference"
        else
            pass "$label: $host plays $STEREO_URI to the same $(($(stat -c %s "$WORK/stereo-render.raw") / 8)) stereo frames as tavrenix-render, bit for bit"
        fi
    done
done

# tavrenix-render through a flanger Debian ships as LV2 (mda-lv2), found by its URI along the
# standard folders: its panel, and a render that changes the sound.
THRUZERO=http://drobilla.net/plugins/mda/ThruZero
unset LV2_PATH
if ! listing=$("$BUILD/tavrenix-render" --list --plugin "$THRUZERO" 2>&1); then
    fail "tavrenix-render --list --plugin $THRUZERO: $listing"
elif ! grep -q "MDA ThruZero" <<<"$listing"; then
    fail "tavrenix-render --list --plugin $THRUZERO does not name it: $(head -3 <<<"$listing")"
elif ! "$BUILD/tavrenix-render" "$WORK/dry.wav" "$WORK/thruzero.wav" --plugin "$THRUZERO" \
    --param rate=0.3657 --param feedback=0.25 --quiet >"$WORK/log" 2>&1; then
    fail "tavrenix-render through $THRUZERO failed: $(cat "$WORK/log")"
elif cmp -s "$WORK/dry.wav" "$WORK/thruzero.wav"; then
    fail "tavrenix-render through $THRUZERO left the sound as it was"
else
    pass "tavrenix-render lists $THRUZERO and renders through it"
fi

if [ $failures -eq 0 ]; then echo "lv2-hosts: passed"; else echo "lv2-hosts: $failures checks failed"; fi
exit $((failures > 0))
