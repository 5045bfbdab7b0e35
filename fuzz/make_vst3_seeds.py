#!/usr/bin/env python3
"""Writes the seed corpus of the VST 3 fuzzer (fuzz/vst3_corpus/seed-*): a few host sessions in
vst3_fuzzer.cpp's input format, so that fuzzing starts from the calls VST 3 hosts really make
and from the unruly ones the edition must survive.
Run from anywhere: python3 fuzz/make_vst3_seeds.py"""
import os
import struct

(CREATE, RELEASE, INITIALIZE, TERMINATE, ARRANGE, ACTIVATE_BUS, SETUP, SET_ACTIVE, SET_PROCESSING,
 PROCESS, SET_STATE, GET_STATE, ROUND_TRIP, CONTROLLER, UNITS, QUESTIONS, HOST_MODES, FACTORY) = range(18)
# The fuzzer's tables: arrangements, rates, longest blocks.
MONO, STEREO, NO_SPEAKERS, THREE, SIX, ALL_BITS = range(6)
(R44100, R48000, R96000, R384000, R8000, R_BELOW, R_ABOVE, R0, R_MINUS_0, R_NEGATIVE, R_NAN, R_INF,
 R_MINUS_INF, R_HUGE, R_DENORMAL, R22050) = range(16)
L512, L4096, L1, L0, L_MINUS_1, L64, L_MOST, L_INT_MAX = range(8)
SILENCE, CONSTANT, NOISE, SINE, PATTERN, SPECIALS, NAN = range(7)
NULL = 7  # a channel's place: no buffer


def small(v):  # the fuzzer's smallInt: v + 8 in one byte for -8..119
    return bytes([v + 8]) if -8 <= v < 120 else b"\x80" + struct.pack("<i", v)


# A slot byte: the slot in its lowest bit, the class an instance made for it in the next.
MONO_CLASS, STEREO_CLASS = 0, 2


def create(slot=0): return bytes([CREATE, slot])
def release(tidy=1, slot=0): return bytes([RELEASE, slot, tidy])
def initialize(controller=0, no_context=0, slot=0): return bytes([INITIALIZE, slot, controller | no_context << 1])
def terminate(controller=0, slot=0): return bytes([TERMINATE, slot, controller])
def set_active(on, slot=0): return bytes([SET_ACTIVE, slot, on])
def set_processing(on, slot=0): return bytes([SET_PROCESSING, slot, on])
def host_modes(modes): return bytes([HOST_MODES, 0, modes])
def round_trip(chunk=0, slot=0): return bytes([ROUND_TRIP, slot, chunk])
def get_state(chunk=63, fault=0, at=0, slot=0): return bytes([GET_STATE, slot, (chunk - 1) | fault << 6, at])
def activate_bus(t, d, i, on, slot=0): return bytes([ACTIVATE_BUS, slot]) + small(t) + small(d) + small(i) + bytes([on])


def arrange(ins=(MONO,), outs=(STEREO,), null_in=0, null_out=0, slot=0, counts=None, wide=b""):
    """counts 0x10 and 0x20 say that the counts follow as smallInts, in wide."""
    c = counts if counts is not None else len(ins) | len(outs) << 2
    pad = lambda a: list(a) + [MONO] * (3 - len(a))
    return bytes([ARRANGE, slot, c | null_in << 6 | null_out << 7]) + wide + bytes(pad(ins) + pad(outs))


def setup(rate=R44100, longest=L512, size=0, mode=0, slot=0):
    return bytes([SETUP, slot, rate, longest, size]) + small(mode)


def start(rate=R44100, longest=L512, ins=(MONO,), slot=0):
    return (initialize(slot=slot) + initialize(1, slot=slot) + arrange(ins, slot=slot)
            + setup(rate, longest, slot=slot) + set_active(1, slot) + set_processing(1, slot))


def place(buffer, shift=0): return buffer | shift << 4


def signal(kind, arg=0, pattern=()):
    return bytes([kind, arg]) + b"".join(struct.pack("<f", x) for x in pattern)


def queue(pid, points, claimed=None):
    """points: (offset byte, value) pairs; an offset byte k stands for 37k - 100, so 0 is before
    the block and 3 is sample 11; a value is k/127 as a float in 0..1 or any double."""
    out = bytes([pid]) if pid < 0xF0 else b"\xf0" + struct.pack("<I", pid)
    out += bytes([len(points) | (0x80 if claimed is not None else 0)])
    for offset, v in points:
        out += bytes([offset])
        k = round(v * 127) if isinstance(v, float) and 0.0 <= v <= 1.0 else None
        out += bytes([k]) if k is not None and k / 127 == v else b"\xc0" + struct.pack("<d", v)
    return out + (small(claimed) if claimed is not None else b"")


def changes(queues=(), claimed=None):
    return bytes([len(queues) | (0x80 if claimed is not None else 0)]) + b"".join(queues) \
        + (small(claimed) if claimed is not None else b"")


NO_CONTEXT = b"\x00"


def context(playing=1, tempo_valid=1, tempo=40, rate=44100.0, position=0, state=None):
    """tempo: a byte t < 0x80 stands for 20 + 2.5t bpm (40 is 120), 0x80 to 0xBF an awkward one
    (0x80 NaN, 0x83 zero), or any double; state: any 32 bits in place of the two flags."""
    flags = bytes([playing | tempo_valid << 1]) if state is None else b"\xc0" + struct.pack("<I", state)
    t = bytes([tempo]) if isinstance(tempo, int) else b"\xc0" + struct.pack("<d", tempo)
    return b"\x01" + flags + t + struct.pack("<d", rate) + struct.pack("<q", position)


def process(frames, places=(0, NULL, 1, 2), shape=0, channels=0, modes=0, silence=0, queued=changes(),
            inp=signal(NOISE, 1), left=signal(NAN), right=signal(NAN), second=signal(NOISE, 2), slot=0,
            ctx=NO_CONTEXT):
    out = bytes([PROCESS, slot]) + struct.pack("<H", frames) + bytes([shape, channels] + list(places)) \
        + bytes([modes, silence]) + queued + ctx
    for c, s in ((3, right), (2, left), (1, second), (0, inp)):
        if places[c] != NULL:
            out += s
    return out


def state_values(values, version=3, kind=0):
    """values: the seven, the bypass and Sync (0 where not given)."""
    values = list(values) + [0.0] * (9 - len(values))
    ver = bytes([version]) if version < 4 else b"\x04" + struct.pack("<I", version)
    return bytes([kind]) + ver + bytes(round(x * 127) for x in values)


def set_state(content, to_controller=0, chunk=40, fault=0, at=0, slot=0):
    return bytes([SET_STATE, slot, to_controller]) + content + bytes([(chunk - 1) | fault << 6, at])


def controller(what, pid, value=0, extra=b"", slot=0):
    return bytes([CONTROLLER, slot, what, pid, value]) + extra


def text(s): return bytes([len(s)]) + s.encode("ascii")


PROGRAM0 = [0.1, 0.5, 0.25, 0.2, 0.2, 0.9, 0.5, 0.0]
MOVED = [0.37, 0.8, 0.6, 0.05, 0.45, 0.5, 0.2, 1.0]
ALL = changes([queue(i, [(0, v)]) for i, v in enumerate(MOVED[:7])])
FAILS, NOTHING, CLAIMS = 1, 2, 3

seeds = {
    # What a host does, from making the instance to letting it go.
    "session": create() + start() + process(512, queued=ALL) + process(512, inp=signal(SINE, 3))
    + controller(1, 0, 40) + get_state() + round_trip() + set_processing(0) + set_active(0)
    + terminate(1) + terminate() + release(),
    # Ardour's in-place buffers: the input is the left output's; then both outputs in one buffer,
    # and the input a float before or after an output.
    "in_place": create() + start() + process(700, (0, NULL, 0, 1)) + process(700, (1, NULL, 0, 1))
    + process(900, (0, NULL, 1, 1)) + process(600, (place(0, 1), NULL, 0, 1))
    + process(600, (0, NULL, place(0, 1), 1)) + process(300, (0, 0, 0, 0), channels=1),
    # Blocks of every length around the longest named, and a longest of one sample.
    "block_lengths": create() + start(longest=L512) + b"".join(process(n) for n in (0, 1, 3, 511, 512, 513, 4100))
    + set_active(0) + setup(longest=L1) + set_active(1) + process(33, (0, NULL, place(0, 1), 1)) + process(100),
    # Queues no host should send: no parameter's ids, the highest, unsorted, NaN and infinite
    # values, counts that lie, offsets far outside the block.
    "wild_queues": create() + start() + process(256, queued=changes([
        queue(10, [(3, 0.5)]), queue(0xFFFFFFFF, [(3, 0.5)]), queue(1, [(100, 0.3), (3, 0.7)]),
        queue(2, [(5, float("nan")), (6, float("inf")), (7, -1e300)], claimed=1000)], claimed=50))
    + process(256, queued=changes([queue(8, [(0, 0.5)]), queue(7, [(20, 1.0)])]))
    + process(256, queued=changes([queue(0, [(0x7F, 0.2)], claimed=-4)], claimed=-1))
    + process(64, shape=5, queued=ALL) + process(64, shape=7, queued=ALL),
    # Setups a host should not ask for, before and while switched on, and 64-bit samples.
    "setups": create() + b"".join(setup(r, l) for r, l in ((R_NAN, L512), (R0, L0), (R_NEGATIVE, L_MINUS_1),
                                                            (R_HUGE, L_INT_MAX), (R_BELOW, L64), (R_ABOVE, L1),
                                                            (R384000, L_MOST), (R8000, L4096)))
    + setup(size=1) + set_active(1) + setup(R48000) + process(128) + process(128, channels=0x40)
    + set_active(0) + setup(R96000) + set_active(1) + process(256),
    # States: valid ones of each version, another instance's, cut short, garbled, another magic,
    # a NaN, over streams a byte at a time, failing, giving nothing or claiming more.
    "states": create() + create(1) + start(slot=1) + process(64, queued=ALL, slot=1)
    + set_state(state_values(MOVED)) + set_state(state_values(PROGRAM0, 1)) + set_state(state_values(MOVED, 4))
    + set_state(bytes([1])) + set_state(bytes([2, 2]) + bytes(8) + bytes([30]))
    + set_state(bytes([5, 12]) + b"<?xml versio") + set_state(bytes([4, 2, 3, ord("2")]) + bytes(8))
    + set_state(bytes([3, 2, 0x80]) + struct.pack("<f", float("nan")) + bytes(7))
    + set_state(state_values(MOVED), chunk=1) + set_state(state_values(MOVED), chunk=3, fault=FAILS, at=2)
    + set_state(state_values(MOVED), fault=NOTHING) + set_state(state_values(MOVED), chunk=8, fault=CLAIMS, at=1)
    + set_state(state_values(MOVED), chunk=64) + set_state(state_values(MOVED), chunk=64, to_controller=1) + set_state(state_values(MOVED), to_controller=1)
    + set_state(state_values(MOVED, 0), to_controller=1) + get_state(3, FAILS, 4) + get_state(1) + round_trip(2),
    # Buses of every shape, refused ones and while switched on; a stereo input played.
    "buses": create() + b"".join(arrange(i, o) for i, o in (((STEREO,), (STEREO,)), ((THREE,), (STEREO,)),
                                                           ((MONO,), (MONO,)), ((ALL_BITS,), (SIX,)),
                                                           ((MONO, MONO), (STEREO,)), ((), (STEREO,))))
    + arrange(null_in=1) + arrange(null_out=1) + arrange(counts=0x30, wide=small(-1) + small(1 << 20))
    + activate_bus(0, 0, 0, 0) + activate_bus(1, 1, 3, 1) + arrange((STEREO,)) + setup() + set_active(1)
    + arrange((MONO,)) + process(512, (0, 3, 1, 2), channels=1) + process(512, (0, NULL, 1, 2), channels=1)
    + process(256, (0, 0, 0, 1), channels=1) + process(128, shape=0x10 | 0x20) + process(128, channels=0x30)
    + process(128, channels=0x80) + process(128, channels=0x0C),
    # The controller: values and texts of every id, typed texts, the program list, the questions.
    "controller": create() + initialize(1) + b"".join(controller(w, p, v) for w in (0, 1, 3, 4, 6)
                                                      for p, v in ((0, 64), (5, 127), (7, 70), (8, 100), (9, 10)))
    + controller(0, 8, 64) + controller(5, 0, 10) + controller(0, 8, 127) + controller(5, 0, 100)
    + controller(2, 0, 0, text("12.5 ms")) + controller(2, 5, 0, text("triangle"))
    + controller(2, 7, 0, text("On")) + controller(2, 8, 0, text("Classic Flange"))
    + controller(2, 1, 0, bytes([3, 0x80]) + struct.pack("<H", 0xD800) + b"1 %")
    + controller(2, 2, 0, bytes([200]) + b"9" * 128)
    + b"".join(bytes([UNITS, 0, w]) + small(l) + small(i) for w in range(6) for l, i in ((1, 0), (1, 6), (0, 7), (-1, -1)))
    + b"".join(bytes([QUESTIONS, 0]) + small(a) + small(b) + small(0) + bytes([p])
               for a, b, p in ((0, 0, 0), (0, 1, 3), (1, 0, 5), (-1, 7, 6)))
    + bytes([FACTORY, 0]) + small(0) + bytes([3]) + bytes([FACTORY, 0]) + small(1) + bytes([1]) + bytes(16),
    # Blocks under every combination of the host's flush and rounding modes, on a tail at
    # Feedback 1 that decays into subnormal values, the other calls under modes too.
    "host_modes": create() + start() + process(64, queued=changes([queue(2, [(0, 1.0)])]))
    + b"".join(process(300, modes=m, inp=signal(CONSTANT, 255) if m == 0 else signal(SILENCE)) for m in range(16))
    + host_modes(0x43) + controller(1, 3, 50) + get_state() + set_active(0) + setup(R96000) + host_modes(0),
    # Two instances, one let go while switched on, the other playing on; a new one made after.
    "two_instances": create(0) + create(1) + start(slot=0) + start(R48000, slot=1) + process(300, slot=0)
    + process(300, slot=1) + release(0, slot=0) + process(300, slot=1) + create(0) + process(64, slot=0)
    + set_active(0, slot=1) + set_active(0, slot=1) + process(64, slot=1) + release(1, slot=1),
    # Sync at 2 beats with the host's tempo and transport: stopped, then playing, a tempo change,
    # tempos that are none, flags of any bits, no context; Sync moved within a block, a program
    # chosen while synced, Sync Off again, and a state with Sync.
    "tempo": create() + start() + process(512, queued=changes([queue(9, [(0, 0.5)]), queue(5, [(0, 0.5)])]),
                                          ctx=context(playing=0))
    + process(512, ctx=context()) + process(512, ctx=context(tempo=100, position=1024))
    + process(512, ctx=context(tempo=0x80)) + process(512, ctx=context(tempo=0x83, tempo_valid=0))
    + process(512, ctx=context(state=0xFFFFFFFF, tempo=-1.0))
    + process(512) + process(512, queued=changes([queue(9, [(5, 1.0)]), queue(8, [(7, 0.5)])]), ctx=context())
    + process(512, queued=changes([queue(9, [(3, 0.0)])]), ctx=context(playing=0))
    + set_active(0) + set_active(1) + process(256, ctx=context())
    + set_state(state_values(MOVED + [0.625])) + process(256, ctx=context()) + get_state() + round_trip(),
    # Tavrenix Stereo beside the mono class: its one shape of buses (a mono input refused), two
    # input channels played apart and in place, one channel alone (silence), Spread moved in a
    # block and by a program, its marks by label and by value, texts near them, its state
    # exchanged with the mono instance's.
    "stereo": create(STEREO_CLASS) + create(1 | MONO_CLASS) + arrange((MONO,), slot=STEREO_CLASS)
    + start(ins=(STEREO,), slot=STEREO_CLASS) + start(slot=1)
    + process(512, (0, 3, 1, 2), channels=1, queued=changes([queue(6, [(0, 0.5)])]), slot=STEREO_CLASS)
    + process(512, (0, 3, 0, 3), channels=1, queued=changes([queue(6, [(3, 0.0)]), queue(8, [(5, 1.0)])]),
              inp=signal(SINE, 3), second=signal(SINE, 5), slot=STEREO_CLASS)
    + process(256, channels=0, slot=STEREO_CLASS) + process(256, slot=1)
    + b"".join(controller(7, p, v, slot=s) for s in (STEREO_CLASS, 1)
               for p, v in ((0, 0), (1, 42), (2, 43), (0, 85), (1, 127), (0x80, 64), (0x84, 0x80)))
    + controller(1, 6, 64, slot=STEREO_CLASS) + controller(3, 6, 100, slot=STEREO_CLASS)
    + controller(2, 6, 0, bytes([3, ord("9"), ord("0"), 0x80]) + struct.pack("<H", 0xB0), slot=STEREO_CLASS)
    + controller(0, 8, 127, slot=STEREO_CLASS) + controller(4, 6, 0, slot=STEREO_CLASS)
    + set_state(state_values(MOVED), slot=STEREO_CLASS) + set_state(bytes([1]), slot=STEREO_CLASS)
    + set_state(state_values(MOVED), to_controller=1, slot=STEREO_CLASS) + set_state(bytes([1]), slot=1)
    + round_trip(slot=STEREO_CLASS) + process(512, (0, 3, 1, 2), channels=1, slot=STEREO_CLASS)
    + release(0, slot=STEREO_CLASS) + process(64, (0, 3, 1, 2), channels=1, slot=STEREO_CLASS),
    # Input flagged silent past the tail: the outputs written with zeros and flagged.
    "silence": create() + start() + process(2048, queued=changes([queue(2, [(0, 0.0)])]))
    + b"".join(process(4000, silence=1, inp=signal(SILENCE)) for _ in range(3)) + process(256),
}

corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vst3_corpus")
os.makedirs(corpus, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(corpus, "seed-" + name), "wb") as f:
        f.write(data)
