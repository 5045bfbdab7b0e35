#!/usr/bin/env python3
"""Reports which functions of an edition the fuzz runs reached, from the JSON that
`llvm-cov export` writes for the runs' merged profile (on standard input). Only the functions
defined in the given folders count. Each template instantiation counts on its own: the baseline's
and the AVX2 form's groups are instantiations of one template, and each must be reached.

Used by scripts/checks/fuzz.sh:
  llvm-cov export -instr-profile P LIBRARY [-object LIBRARY...] |
      coverage_report.py NAME FOLDERS WHAT [FORMS]
where FOLDERS is a regular expression for the first folders of a path inside the checkout, e.g.
"(shell|params|dsp|vst)", and WHAT names those functions in the summary line.

A green run leaves dozens of functions unreached on purpose (what only the other edition calls,
the VST base class's defaults), so they are counted, and named only with TAVRENIX_FUZZ_VERBOSE=1.
FORMS (comma-separated TAVRENIX_LANES values, e.g. "avx512,avx2,baseline") names the forms of the lanes
that ran: an unreached function of one of them is named whatever the setting, since every group
of a form that ran should have been reached through one edition or the other."""
import json
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def inside(path):
    return os.path.relpath(path, TOP) if os.path.isabs(path) else path


def demangled(names):
    """The readable form of each name; names of internal linkage come as file:mangled."""
    bare = [n.rsplit(":", 1)[-1] for n in names]
    out = subprocess.run(["llvm-cxxfilt"], input="\n".join(bare) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return out if len(out) == len(names) else bare


def counted(summaries, kind):
    covered = sum(s[kind]["covered"] for s in summaries)
    total = sum(s[kind]["count"] for s in summaries)
    return f"{covered} of {total}"


# The forms of the lanes by their TAVRENIX_LANES values: the operations a form's templates are
# instantiated with, and the files that hold only that form's code.
FORM_OPERATIONS = {
    "avx512": ("lanes::Avx512Ops", "lanes::Avx512NarrowOps"),
    "avx2": ("lanes::Avx2Ops",),
    "baseline": ("lanes::Sse2Ops", "lanes::NeonOps", "lanes::PortableOps"),
}
FORM_FILES = {
    "avx512": ("dsp/avx512_groups.cpp", "dsp/lanes_avx512.h"),
    "avx2": ("dsp/avx2_groups.cpp", "dsp/lanes_avx2.h"),
    "baseline": ("dsp/baseline_lanes.h", "dsp/lanes_sse2.h", "dsp/lanes_neon.h",
                 "dsp/lanes_portable.h"),
}


def form_of(path, readable):
    """The form of the lanes whose code this function is, or None."""
    for form in FORM_OPERATIONS:
        if path in FORM_FILES[form] or any(o in readable for o in FORM_OPERATIONS[form]):
            return form
    return None


def main():
    name, folders, what = sys.argv[1:4]
    forms = set(sys.argv[4].split(",")) if len(sys.argv) > 4 and sys.argv[4] else set()
    verbose = os.environ.get("TAVRENIX_FUZZ_VERBOSE") == "1"
    scope = re.compile(folders + "/")
    data = json.load(sys.stdin)["data"][0]

    def in_scope(path):
        return scope.match(inside(path)) is not None

    # A function that several of the given libraries hold (the core, in both editions) counts as
    # reached when any of them reached it.
    counts = {}
    for f in data["functions"]:
        # A function's body is its first region; its file is the one that region lies in.
        first = f["regions"][0]
        path = f["filenames"][first[5]]
        if in_scope(path):
            key = (inside(path), first[0], f["name"])
            counts[key] = max(counts.get(key, 0), f["count"])
    functions = sorted((path, line, fn, count) for (path, line, fn), count in counts.items())
    files = [f["summary"] for f in data["files"] if in_scope(f["filename"])]

    reached = sum(1 for f in functions if f[3] > 0)
    print(f"fuzz: {name}: {what} reached: {reached} of {len(functions)};"
          f" lines: {counted(files, 'lines')}; branches: {counted(files, 'branches')}")
    missed = [f for f in functions if f[3] == 0]
    named = [(path, line, readable)
             for (path, line, _, _), readable in zip(missed, demangled([f[2] for f in missed]))]
    in_forms = [m for m in named if form_of(m[0], m[2]) in forms]
    if verbose:
        for path, line, readable in named:
            print(f"fuzz:   {name}: not reached: {readable} {path}:{line}")
    elif missed:
        print(f"fuzz: {name}: {len(missed)} function{'s' if len(missed) > 1 else ''} not reached"
              " (TAVRENIX_FUZZ_VERBOSE=1 names them)")
    if in_forms:
        print(f"fuzz: {name}: {len(in_forms)} functions of a form of the lanes that ran"
              f" ({', '.join(sorted(forms))}) not reached by either edition:")
        for path, line, readable in in_forms:
            print(f"fuzz:   {name}: not reached, lanes {form_of(path, readable)}:"
                  f" {readable} {path}:{line}")


if __name__ == "__main__":
    main()
