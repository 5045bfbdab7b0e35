#!/usr/bin/env python3
# The sample work of lv2-live.sh, with the standard library only: reading the controls from
# tavrenix-render's JSON listing, and reading, comparing and measuring 32-bit float WAV files from
# their chunks, not through a converter that could round. The first argument names the task.
import array, json, struct, sys

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]

def text(x):
    # A float's exact value as the shortest decimal that gives it back: whether a host reads it
    # with strtof, or with strtod and then rounds to float, it gets the same float.
    return repr(f32(x))

def wav(path, channels):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    offset, fmt = 12, None
    while offset + 8 <= len(data):
        chunk, length = data[offset:offset + 4], struct.unpack_from("<I", data, offset + 4)[0]
        if chunk == b"fmt ":
            tag, count, _ = struct.unpack_from("<HHI", data, offset + 8)
            bits = struct.unpack_from("<H", data, offset + 22)[0]
            if tag == 0xFFFE:  # the extensible form keeps the format code in its sub-format
                tag = struct.unpack_from("<H", data, offset + 32)[0]
            fmt = (tag, count, bits)
        elif chunk == b"data":
            if fmt != (3, channels, 32):
                sys.exit(f"{path} holds {fmt[1] if fmt else '?'} channels in format {fmt}, "
                         f"not {channels} of 32-bit float")
            # A recorder stopped before it could fix its header leaves the length unset.
            end = min(len(data), offset + 8 + length)
            body = data[offset + 8:end]
            body = body[:len(body) - len(body) % (4 * channels)]
            return array.array("I", body), array.array("f", body)
        offset += 8 + length + length % 2
    sys.exit(f"{path} has no samples")

def first_sounding(samples):
    # The first frame where either channel is not zero.
    for i, x in enumerate(samples):
        if x != 0:
            return i // 2
    return None

def below_full_scale(samples, name):
    # ecasound clips every sample it writes to -1..1, to a float file too: a reference that goes
    # past full scale could never be matched, and says so rather than differing.
    peak = max(map(abs, samples), default=0.0)
    if peak >= 1:
        sys.exit(f"{name} peaks at {peak!r}, past the full scale where ecasound clips what it "
                 "writes: the input is too loud for this setting")

def compare(bits_a, bits_b, frames, at_a, at_b, name_a, name_b):
    for i in range(2 * frames):
        if bits_a[2 * at_a + i] != bits_b[2 * at_b + i]:
            a = struct.unpack("<f", struct.pack("<I", bits_a[2 * at_a + i]))[0]
            b = struct.unpack("<f", struct.pack("<I", bits_b[2 * at_b + i]))[0]
            side = "left" if i % 2 == 0 else "right"
            sys.exit(f"{name_a} and {name_b} differ first at frame {i // 2} ({side}: "
                     f"{a!r} against {b!r})")

command, args = sys.argv[1], sys.argv[2:]
if command == "controls":
    # controls LISTING SETTING...: for each SETTING ("label|symbol=choice ..."), one line: the
    # label, every control input's value in port order joined by commas (as ecasound takes
    # them), and the same as symbol=value words (for tavrenix-render and jalv), tab-separated.
    # A choice is min, max, default, a fraction of the range (0.25: a quarter of the way up;
    # whole numbers only for an integer control) or @LABEL, one of the control's scale points.
    listing = json.load(open(args[0]))
    controls = sorted(listing["controls"], key=lambda c: c["port"])
    by_symbol = {c["symbol"]: c for c in controls}
    for setting in args[1:]:
        label, _, choices = setting.partition("|")
        values = {c["symbol"]: f32(c["default"]) for c in controls}
        for word in choices.split():
            symbol, _, choice = word.partition("=")
            if symbol not in by_symbol:
                sys.exit(f"{label}: the plug-in has no control {symbol}; it has "
                         + " ".join(by_symbol))
            c = by_symbol[symbol]
            low, high = f32(c["minimum"]), f32(c["maximum"])
            if choice in ("min", "max", "default"):
                value = {"min": low, "max": high, "default": f32(c["default"])}[choice]
            elif choice.startswith("@"):
                points = {p["label"]: p["value"] for p in c["scalePoints"]}
                if choice[1:] not in points:
                    sys.exit(f"{label}: {symbol} has no scale point {choice[1:]}; it has "
                             + ", ".join(points))
                value = f32(points[choice[1:]])
            else:
                value = low + float(choice) * (high - low)
                if "integer" in c["properties"] or "enumeration" in c["properties"]:
                    value = float(round(value))
            values[symbol] = f32(value)
        print(label, ",".join(text(values[c["symbol"]]) for c in controls),
              " ".join(f"{c['symbol']}={text(values[c['symbol']])}" for c in controls), sep="\t")
elif command == "ports":
    # ports LISTING: the symbols of the audio input and of the two audio outputs.
    listing = json.load(open(args[0]))
    print(" ".join(p["symbol"] for p in listing["audioInputs"] + listing["audioOutputs"]))
elif command == "same":
    # same A B: two stereo renders hold the same frames, bit for bit.
    bits_a, _ = wav(args[0], 2)
    bits_b, samples_b = wav(args[1], 2)
    below_full_scale(samples_b, args[1])
    if len(bits_a) != len(bits_b):
        sys.exit(f"{args[0]} holds {len(bits_a) // 2} frames, {args[1]} {len(bits_b) // 2}")
    compare(bits_a, bits_b, len(bits_a) // 2, 0, 0, args[0], args[1])
    print(f"{len(bits_a) // 2} frames")
elif command == "aligned":
    # aligned RECORDING REFERENCE: the recording holds the reference, bit for bit, from its own
    # first sounding frame on (before it, the plug-in played the server's silence). The
    # reference must sound from its first frame, so that both start at the same input sample.
    rec_bits, rec = wav(args[0], 2)
    ref_bits, ref = wav(args[1], 2)
    below_full_scale(ref, args[1])
    if first_sounding(ref) != 0:
        sys.exit(f"{args[1]} is silent at its first frame: nothing to align on")
    at = first_sounding(rec)
    if at is None:
        sys.exit(f"{args[0]} is silent throughout")
    frames = len(ref) // 2
    if at + frames > len(rec) // 2:
        sys.exit(f"{args[0]} holds {len(rec) // 2 - at} frames from its first sounding one, "
                 f"fewer than the reference's {frames}")
    compare(rec_bits, ref_bits, frames, at, 0, "the recording", "tavrenix-render's")
    print(f"{frames} frames from recorded frame {at}")
elif command in ("lags", "courses"):
    # lags RECORDING SPACING COUNT: for each of COUNT impulses SPACING frames apart (the first
    # at the recording's first sounding frame), the lag of its echo: the centroid of the
    # magnitudes (both outputs' together) between the impulse and the next one. Prints the lags.
    # courses RECORDING SPACING COUNT RATE: the sweep's whole courses in ms, from each upward
    # crossing of the lags' middle to the next, the crossings placed between impulses along a
    # straight line. Prints the courses.
    _, rec = wav(args[0], 2)
    spacing, count = int(args[1]), int(args[2])
    start = first_sounding(rec)
    if start is None:
        sys.exit(f"{args[0]} is silent throughout")
    if start + count * spacing > len(rec) // 2:
        sys.exit(f"{args[0]} stops before the last of the {count} impulses has rung out")
    lags = []
    for k in range(count):
        at = start + k * spacing
        window = [abs(rec[2 * (at + d)]) + abs(rec[2 * (at + d) + 1]) for d in range(1, spacing)]
        weight = sum(window)
        if weight == 0:
            sys.exit(f"the impulse at recorded frame {at} has no echo")
        lags.append(sum((d + 1) * w for d, w in enumerate(window)) / weight)
    if command == "lags":
        print(" ".join(f"{x:.2f}" for x in lags))
    else:
        apart = spacing * 1000.0 / float(args[3])
        middle = (min(lags) + max(lags)) / 2
        crossings = [apart * (k - 1 + (middle - lags[k - 1]) / (lags[k] - lags[k - 1]))
                     for k in range(1, len(lags)) if lags[k - 1] < middle <= lags[k]]
        print(" ".join(f"{b - a:.2f}" for a, b in zip(crossings, crossings[1:])))
