#!/usr/bin/env bash
# Runs scripts/bench.sh (every option goes on to it) and writes what it prints into a Markdown
# file, under a header that says when (UTC), at which commit and on which machine it ran, so that
# a figure is never read apart from where it came from. The table goes in verbatim.
#
#   scripts/bench-report.sh                   times everything into docs/performance-results.md
#   scripts/bench-report.sh -r 31 -s 5        more and longer repetitions
#   TAVRENIX_LANES=baseline BENCH_REPORT=docs/performance-results-baseline.md scripts/bench-report.sh
#   BENCH_REPORT=FILE scripts/bench-report.sh --instructions   instructions per sample into FILE
#
# The file is written only when the bench succeeds; a failed run leaves the last results alone.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

REPORT=${BENCH_REPORT:-docs/performance-results.md}

# The tree that is built and measured, taken before the build: "+ changes" when tracked files
# differ from the commit (the report itself aside, which an earlier run may have rewritten).
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
if git status --porcelain --untracked-files=no 2>/dev/null | grep -qv " ${REPORT#./}\$"; then
    commit="$commit + changes"
fi

table=$(mktemp)
trap 'rm -f "$table" "$table.md"' EXIT
# The bench's progress and its notes on the flangers go to standard error, left on the terminal;
# the table is its standard output.
if ! bash scripts/bench.sh "$@" >"$table"; then
    echo "bench-report: scripts/bench.sh failed; $REPORT left as it was" >&2
    exit 1
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
[ -n "$cpu" ] || cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)
[ -n "$cpu" ] || cpu=unknown
# What the processor reports, and so the form of the lanes Tavrenix runs unless one is forced. The
# kernel lists the flags only where it saves the registers, as the library's own question requires.
wide="without AVX2"
grep -qw avx2 /proc/cpuinfo 2>/dev/null && wide="with AVX2"
if [ "$wide" = "with AVX2" ] && grep -qw avx512f /proc/cpuinfo && grep -qw avx512dq /proc/cpuinfo &&
   grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo; then
    wide="with AVX2 and AVX-512"
fi

{
    echo "# Performance results"
    echo
    echo "Written by \`scripts/bench-report.sh\`; do not edit by hand. How to read it and how to"
    echo "measure again: [performance.md](performance.md)."
    echo
    echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- commit: $commit"
    echo "- machine: $cpu ($wide), $(nproc) processors for this run, $(nproc --all) in all"
    echo "- kernel: $(uname -srm)"
    echo "- command: \`scripts/bench.sh${*:+ $*}\`${TAVRENIX_LANES:+, TAVRENIX_LANES=$TAVRENIX_LANES}"
    echo
    echo '```'
    cat "$table"
    echo '```'
} >"$table.md"
mkdir -p "$(dirname "$REPORT")"
cat "$table.md" >"$REPORT"
echo "bench-report: wrote $REPORT" >&2
