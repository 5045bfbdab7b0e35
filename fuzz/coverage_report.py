#!/usr/bin/env python3
"""Reports which functions of an edition the fuzz runs reached, from the JSON that
`llvm-cov export` writes for the runs' merged profile (on standard input). Only the functions
defined in the given folders count. Each template instantiation counts on its own: the baseline's
and the AVX2 form's groups are instantiations of one template, and each must be reached.

Used by scripts/checks/fuzz.sh:
  llvm-cov export -instr-profile P LIBRARY [-object LIBRARY...] | coverage_report.py NAME FOLDERS WHAT
where FOLDERS is a regular expression for the first folders of a path inside the checkout, e.g.
"(shell|params|dsp|vst)", and WHAT names those functions in the summary line."""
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


def main():
    name, folders, what = sys.argv[1:4]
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
    for (path, line, _, _), readable in zip(missed, demangled([f[2] for f in missed])):
        print(f"fuzz:   {name}: not reached: {readable} {path}:{line}")


if __name__ == "__main__":
    main()
