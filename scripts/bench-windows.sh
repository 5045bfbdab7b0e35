#!/usr/bin/env bash
# What each form of the lanes costs in the Windows DLL, under Wine on this processor: the windows
# preset's windows_lane_timing (tests/windows/lane_timing.cpp) times both audio calls at block 512,
# Feedback 0.99 and the Sin sweep, with each form the processor has forced in turn
# (TAVRENIX_LANES), in interleaved rounds so that a busy machine slows every form alike. Prints the
# median over the rounds of each form's nanoseconds per sample, and each form's speed-up over the
# baseline (SSE2), the median of the ratios within a round.
#
#   scripts/bench-windows.sh            builds the windows preset and measures, 9 rounds
#   BENCH_WINDOWS_ROUNDS=21 scripts/bench-windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages g++-mingw-w64-x86-64-posix wine64 libgtest-dev
ROUNDS=${BENCH_WINDOWS_ROUNDS:-9}
{ cmake --preset windows >/dev/null && cmake --build --preset windows -j "$JOBS" >/dev/null; } ||
    { echo "bench-windows: the windows preset does not build" >&2; exit 1; }

FORMS=(baseline)
grep -qw avx2 /proc/cpuinfo && FORMS+=(avx2)
if grep -qw avx512f /proc/cpuinfo && grep -qw avx512dq /proc/cpuinfo &&
   grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo; then
    FORMS+=(avx512)
fi

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-bench-windows.XXXXXX")
cleanup() {
    timeout 30 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
export WINEPREFIX=$SCRATCH/prefix TMPDIR=$SCRATCH WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

for ((round = 1; round <= ROUNDS; round++)); do
    for form in "${FORMS[@]}"; do
        TAVRENIX_LANES=$form timeout 600 /usr/lib/wine/wine64 \
            build/windows/tests/windows/windows_lane_timing.exe build/windows/tavrenix.dll 5 \
            2>/dev/null | tr -d '\r' | sed "s/^/$round $form /"
    done
done >"$SCRATCH/times"

echo "bench-windows: tavrenix.dll under Wine, block 512, $ROUNDS rounds; ns per sample, median" \
     "of the rounds, and the speed-up over the baseline, median of the rounds' ratios"
awk -v forms="${FORMS[*]}" '
    { t[$1, $2, $3] = $4; paths[$3] = 1; if ($1 > rounds) rounds = $1 }
    function median(a, n,    i, j, x) {
        for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
        nf = split(forms, f, " ")
        for (p in paths) {
            for (i = 1; i <= nf; i++) {
                n = 0
                for (r = 1; r <= rounds; r++) if ((r, f[i], p) in t) { ns[++n] = t[r, f[i], p]; x[n] = t[r, "baseline", p] / t[r, f[i], p] }
                printf "  %-12s %-8s %6.2f ns  x%.2f\n", p, f[i], median(ns, n), median(x, n)
            }
        }
    }' "$SCRATCH/times"
