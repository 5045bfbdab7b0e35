#!/usr/bin/env python3
"""Writes the seed corpus of the LV2 fuzzer (fuzz/lv2_corpus/seed-*): a few host sessions in
lv2_fuzzer.cpp's input format, so that fuzzing starts from the calls LV2 hosts really make.
Run from anywhere: python3 fuzz/make_lv2_seeds.py"""
import os
import struct

SET_CONTROL, CONNECT_CONTROL, CONNECT_AUDIO, RUN, ACTIVATE, DEACTIVATE, INSTANTIATE, CLEANUP, EXTENSION_DATA, \
    CONNECT_EVENTS = range(10)
SYNC = 7  # the control after the seven parameters
INPUT, LEFT, RIGHT = range(3)
# The stereo plug-in's audio ports, which the rate's byte selects (bit 5); Spread is control 6.
IN_LEFT, IN_RIGHT, OUT_LEFT, OUT_RIGHT = range(4)
STEREO = 0x20
SPREAD = 6
SILENCE, CONSTANT, NOISE, SINE, PATTERN, SPECIALS, NAN = range(7)
# Indices into the fuzzer's table of sample rates.
RATE_44100, RATE_48000, RATE_96000, RATE_192000, RATE_22050, RATE_8000, RATE_1, RATE_0, RATE_MINUS_0, \
    RATE_NEGATIVE, RATE_NAN, RATE_INF, RATE_MINUS_INF, RATE_HUGE, RATE_DENORMAL, RATE_3E9 = range(16)


def value(v):  # k/127 in one byte, any other float (or bit pattern) in five
    k = round(v * 127) if isinstance(v, float) and 0.0 <= v <= 1.0 else None
    if k is not None and k / 127 == v:
        return bytes([k])
    return b"\x80" + (struct.pack("<I", v) if isinstance(v, int) else struct.pack("<f", v))


def instantiate(rate=RATE_44100, slot=0): return bytes([INSTANTIATE, slot, rate])
def cleanup(slot=0): return bytes([CLEANUP, slot])
def activate(slot=0): return bytes([ACTIVATE, slot])
def deactivate(slot=0): return bytes([DEACTIVATE, slot])
def extension_data(uri): return bytes([EXTENSION_DATA, 0, len(uri)]) + uri
def set_control(i, v, slot=0): return bytes([SET_CONTROL, slot, i]) + value(v)
def connect_control(i, cell, slot=0): return bytes([CONNECT_CONTROL, slot, i, cell])


def connect_audio(port, buffer, frames=None, shift=0, slot=0):
    """Connects port to buffer; with frames, the buffer is first replaced by one of that length."""
    if frames is None:
        return bytes([CONNECT_AUDIO, slot, port, buffer, 1])
    return bytes([CONNECT_AUDIO, slot, port, buffer, shift << 1]) + struct.pack("<H", frames)


def connect_all(slot=0):
    return b"".join(connect_audio(p, p, slot=slot) for p in (INPUT, LEFT, RIGHT)) \
        + b"".join(connect_control(i, i, slot=slot) for i in range(7))


def signal(kind, arg=0, pattern=()):
    out = bytes([kind, arg])
    if kind == PATTERN:
        out += b"".join(struct.pack("<f", x) for x in pattern)
    return out


def connect_events(slot=0): return bytes([CONNECT_EVENTS, slot, 0])
def no_events(slot=0): return bytes([CONNECT_EVENTS, slot, 1])


def position(frame_byte, bpm=None, speed=None):
    """A time:Position at frame_byte x (the block / 255 + 1), with a tempo of 20 + bpm and a speed."""
    kind = (4 if bpm is not None else 0) | (16 if speed is not None else 0)
    return bytes([kind, frame_byte]) + (bytes([bpm]) if bpm is not None else b"") \
        + (bytes([speed]) if speed is not None else b"")


def sequence(events=(), garbles=()):
    """The atom input's sequence for a run: its events, then (offset, byte) garbles."""
    return bytes([len(events)]) + b"".join(events) + bytes([len(garbles)]) \
        + b"".join(struct.pack("<H", at) + bytes([v]) for at, v in garbles)


def run(frames, modes=0, inp=signal(NOISE, 1), left=signal(NAN), right=signal(NAN), slot=0):
    return bytes([RUN, slot]) + struct.pack("<H", frames) + bytes([modes]) + right + left + inp


def connect_stereo(slot=0):
    return b"".join(connect_audio(p, p, slot=slot) for p in range(4)) \
        + b"".join(connect_control(i, i, slot=slot) for i in range(8))


def run_stereo(frames, modes=0, left=signal(NOISE, 1), right=signal(SINE, 3), slot=0):
    """The outputs' signals (NaN) then the inputs', each the last port first."""
    return bytes([RUN, slot]) + struct.pack("<H", frames) + bytes([modes]) + signal(NAN) + signal(NAN) \
        + right + left


PROGRAM0 = [0.1, 0.5, 0.25, 0.2, 0.2, 0.9, 0.5]
IN_RANGE = [0.25, 0.75, 0.5, 0.1, 1.0, 0.5, 0.3]
WILD = [float("nan"), float("inf"), float("-inf"), 1e30, -0.5, 1.4e-45, 0x7FC00001, 0xFFFFFFFF, 1.0000001, -0.0]


def controls(values, slot=0):
    return b"".join(set_control(i, v, slot) for i, v in enumerate(values))


seeds = {
    # What a host does: instantiate, connect, activate, play, change controls, play, clean up.
    "session": extension_data(b"http://lv2plug.in/ns/ext/state#interface") + instantiate() + connect_all() + controls(PROGRAM0) + activate()
    + run(512) + run(512, inp=signal(SINE, 3)) + controls(IN_RANGE) + run(1024) + run(100)
    + deactivate() + cleanup(),
    # The input in the same buffer as an output, each output in turn, then both outputs in one.
    "in_place": instantiate() + connect_all() + activate()
    + connect_audio(INPUT, LEFT) + run(700) + connect_audio(INPUT, RIGHT) + connect_audio(LEFT, INPUT)
    + run(700) + connect_audio(LEFT, RIGHT) + connect_audio(INPUT, RIGHT) + run(1500)
    + connect_audio(INPUT, INPUT) + connect_audio(LEFT, LEFT) + run(300),
    # Blocks at and around the adapter's pieces, in buffers exactly as long and of every alignment.
    "block_lengths": instantiate() + connect_all() + activate() + b"".join(
        connect_audio(INPUT, INPUT, n, shift=n % 4) + connect_audio(LEFT, LEFT, n, shift=(n + 1) % 4)
        + connect_audio(RIGHT, RIGHT, min(n + 3, 4100), shift=(n + 2) % 4) + run(n)
        for n in (0, 1, 3, 4, 5, 1023, 1024, 1025, 2049, 4100)),
    # Sample rates no host should send (an input makes at most six instances), each run a little.
    "sample_rates": b"".join(instantiate(r, slot=k % 2) + connect_all(slot=k % 2) + activate(slot=k % 2)
                             + run(64, slot=k % 2) for k, r in enumerate(
                                 (RATE_0, RATE_NAN, RATE_MINUS_INF, RATE_HUGE, RATE_DENORMAL, RATE_NEGATIVE))),
    # Every control sent every awkward value, then audio with awkward samples.
    "wild_values": instantiate() + connect_all() + activate()
    + b"".join(set_control(i, v) + run(16) for i in range(7) for v in WILD)
    + run(900, inp=signal(SPECIALS, 5)) + run(900, inp=signal(PATTERN, 3, (float("nan"), 3e38, -1e-40))),
    # Controls reconnected between runs, several of them to one float, and left unconnected.
    "reconnect": instantiate() + connect_audio(INPUT, INPUT) + connect_audio(LEFT, LEFT) + connect_audio(RIGHT, RIGHT)
    + activate() + run(256) + connect_control(0, 9) + connect_control(2, 9) + run(256)
    + b"".join(connect_control(i, (i * 3) % 10) + run(128) for i in range(7)) + set_control(4, 0.0) + run(256),
    # Two instances, activated and deactivated in every order, one cleaned up while the other plays.
    "two_instances": instantiate(slot=0) + instantiate(RATE_48000, slot=1) + connect_all(0) + connect_all(1)
    + deactivate(0) + activate(0) + activate(1) + run(300, slot=0) + run(300, slot=1) + activate(0) + run(200, slot=0)
    + cleanup(0) + run(300, slot=1) + instantiate(slot=0) + run(64, slot=0) + deactivate(1) + deactivate(1)
    + run(64, slot=1) + cleanup(1) + cleanup(0),
    # Runs under every combination of the host's flush and rounding modes, on a tail at Feedback
    # 1.0 that decays into subnormal values.
    "host_modes": instantiate() + connect_all() + activate() + set_control(2, 1.0)
    + b"".join(run(300, modes=m, inp=signal(CONSTANT, 255) if m == 0 else signal(SILENCE)) for m in range(16)),
    # Sync on, the tempo and the transport from the atom input: a start, a tempo change within a
    # block, a stop, sequences garbled within their size, and a host that offers no feature.
    "tempo": instantiate() + connect_all() + connect_control(SYNC, 7) + set_control(SYNC, 74 / 127)
    + connect_events() + activate()
    + run(512) + sequence([position(0, 100, 1)]) + run(512) + sequence([position(43, 40)])
    + run(512) + sequence([position(10, speed=0), position(5, 200, 1)])
    + run(256) + sequence([position(3, 100, 1), position(9, 60)], [(20, 0xFF), (12, 0x7F), (40, 3)])
    + no_events() + run(256) + cleanup()
    + instantiate(RATE_48000 | 0x10) + connect_all() + connect_events() + set_control(SYNC, 1.0) + activate()
    + run(300) + sequence([position(1, 80, 1)]),
    # The stereo plug-in: Spread moved between blocks, each input in its own output's buffer and
    # then in the other side's, Sync with a tempo, and a host with no features.
    "stereo": instantiate(RATE_44100 | STEREO) + connect_stereo() + controls(IN_RANGE) + activate()
    + run_stereo(512) + set_control(SPREAD, 0.0) + run_stereo(700)
    + connect_audio(IN_LEFT, OUT_LEFT) + connect_audio(IN_RIGHT, OUT_RIGHT) + run_stereo(1500)
    + set_control(SPREAD, 1.0) + connect_audio(IN_LEFT, OUT_RIGHT) + connect_audio(IN_RIGHT, OUT_LEFT)
    + run_stereo(2100) + connect_control(SYNC, 7) + set_control(SYNC, 74 / 127) + connect_events()
    + run_stereo(512) + sequence([position(0, 100, 1)]) + run_stereo(512) + sequence([position(43, 40)])
    + cleanup() + instantiate(RATE_8000 | STEREO | 0x10) + connect_stereo() + activate() + run_stereo(4100),
}

corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lv2_corpus")
os.makedirs(corpus, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(corpus, "seed-" + name), "wb") as f:
        f.write(data)
