#!/usr/bin/env python3
"""Writes the hand-made part of the seed corpus (fuzz/corpus/seed-*): a few host sessions in
the fuzzer's input format, so that fuzzing starts from the calls hosts really make. The rest of
the corpus is what libFuzzer found and merged. Run from anywhere: python3 fuzz/make_seeds.py"""
import os
import struct

GET_PARAM, SET_PARAM, DISPATCH, SET_PROGRAM, RENAME, READ_TEXT, READ_ALL, PROCESS, CREATE, CLOSE = range(10)
ACCUMULATING, REPLACING = 0, 1
SILENCE, CONSTANT, NOISE, SINE, PATTERN, SPECIALS = range(6)


def small(n):  # -8..119 in one byte, anything else in five
    return bytes([n + 8]) if -8 <= n < 120 else b"\x80" + struct.pack("<i", n)


def wide(n):
    return bytes([n + 8]) if -8 <= n < 120 else b"\x80" + struct.pack("<q", n)


def value(v):  # k/127 in one byte, any other float (or bit pattern) in five
    k = round(v * 127) if isinstance(v, float) and 0.0 <= v <= 1.0 else None
    if k is not None and k / 127 == v:
        return bytes([k])
    return b"\x80" + (struct.pack("<I", v) if isinstance(v, int) else struct.pack("<f", v))


def create(slot=0): return bytes([CREATE, slot])
def close(slot=0): return bytes([CLOSE, slot])
def set_param(i, v, slot=0): return bytes([SET_PARAM, slot]) + small(i) + value(v)
def get_param(i, slot=0): return bytes([GET_PARAM, slot]) + small(i)
def set_program(p, slot=0): return bytes([SET_PROGRAM, slot]) + wide(p)
def read_all(slot=0): return bytes([READ_ALL, slot])
def read_text(which, i, slot=0): return bytes([READ_TEXT, slot, which]) + small(i)


def dispatch(opcode, index=0, val=0, opt=0.0, null_ptr=False, slot=0):
    return bytes([DISPATCH, slot]) + small(opcode) + small(index) + wide(val) + value(opt) + bytes([1 if null_ptr else 0])


def rename(name, slot=0):
    return bytes([RENAME, slot]) + struct.pack("<H", len(name)) + name


def signal(kind, arg=0, pattern=()):
    out = bytes([kind, arg])
    if kind == PATTERN:
        out += b"".join(struct.pack("<f", x) for x in pattern)
    return out


def process(path, frames, aliasing=0, inp=signal(NOISE, 1), left=signal(SILENCE), right=signal(SILENCE), slot=0):
    return bytes([PROCESS, slot, path]) + struct.pack("<H", frames + 8) + bytes([aliasing]) + right + left + inp


IN_RANGE = [0.25, 0.75, 0.5, 0.1, 1.0, 0.9, 0.3]
WILD = [float("nan"), float("inf"), float("-inf"), 1e30, -0.5, 1.4e-45, 0x7FC00001, 0xFFFFFFFF, 1.0000001, -0.0]

seeds = {
    # What a host does on opening a plug-in and playing a little.
    "session": create() + b"".join(set_param(i, v) for i, v in enumerate(IN_RANGE)) + read_all()
    + process(REPLACING, 512) + process(ACCUMULATING, 512, inp=signal(SINE, 3))
    + set_program(3) + rename(b"Wide chorus") + read_all() + process(REPLACING, 256, aliasing=1),
    # Two instances, one closed while the other goes on.
    "two_instances": create(0) + create(1) + process(REPLACING, 300, slot=0) + process(ACCUMULATING, 300, slot=1)
    + close(0) + process(REPLACING, 300, slot=1) + create(0) + set_program(15, slot=0) + process(ACCUMULATING, 64, slot=0)
    + close(1) + close(0),
    # Every parameter sent every awkward value, then audio with awkward samples.
    "wild_values": create() + b"".join(set_param(i, v) for i in range(-1, 8) for v in WILD)
    + read_all() + b"".join(get_param(i) for i in range(-1, 8))
    + process(ACCUMULATING, 700, inp=signal(SPECIALS, 5)) + process(REPLACING, 700, inp=signal(PATTERN, 3, (float("nan"), 3e38, -1e-40))),
    # Block lengths at and around the edges, in every aliasing.
    "block_lengths": create() + b"".join(process(path, n, aliasing=a)
                                         for n in (-8, -1, 0, 1, 2, 3, 4100)
                                         for path in (ACCUMULATING, REPLACING) for a in range(5)),
    # Every opcode a 2.x host might send, with and without a buffer.
    "opcodes": create() + b"".join(dispatch(op, index=op % 9 - 1, val=op - 3, opt=0.5, null_ptr=nul)
                                   for op in range(0, 80) if op != 1 for nul in (False, True))
    + dispatch(2, val=2**40) + dispatch(2, val=-2**40) + dispatch(11, val=-5) + dispatch(10, opt=float("nan")),
    # Program numbers and names of every awkward length.
    "programs": create() + b"".join(set_program(p) + rename(bytes([65 + p % 26]) * n) + read_text(3, 0)
                                    for p, n in zip((0, 15, 16, -1, 2**31 - 1, 7, 9), (0, 23, 24, 63, 64, 65, 300))),
    # Audio calls under every combination of the host's flush and rounding modes (the layout byte
    # is the aliasing plus 5 x the modes), on a tail that decays into subnormal values.
    "host_modes": create() + set_param(2, 0.5) + b"".join(
        process(m % 2, 300, aliasing=m % 5 + 5 * m, inp=signal(CONSTANT, 255) if m == 0 else signal(SILENCE))
        for m in range(16)),
    # Long enough in each sweep mode, at the fastest sweep and the widest range, to turn at both ends.
    "sweep_turns": create() + set_param(3, 0.0) + set_param(4, 1.0) + set_param(0, 1.0) + set_param(2, 1.0)
    + set_param(5, 0.5) + b"".join(process(ACCUMULATING, 4000) for _ in range(4))
    + set_param(5, 1.0) + b"".join(process(REPLACING, 4000) for _ in range(4))
    + set_param(5, 0.0) + process(REPLACING, 100),
}

corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(corpus, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(corpus, "seed-" + name), "wb") as f:
        f.write(data)
