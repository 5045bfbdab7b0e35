#!/usr/bin/env bash
# Every processor gives the same bits: cross-builds the plug-ins for aarch64 (preset aarch64) and
# runs the unit and binary-interface tests under qemu-aarch64, builds the portable form of the
# lanes on this machine (preset portable) and runs the same tests, checks what the aarch64
# libraries export, and compares what a host sees of each build (the reference recorder's
# printout: audio, parameter values, texts) with the x86-64 build's, byte for byte. The Windows
# build is compared with the same x86-64 printout by windows.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user libgtest-dev

failures=0
fail() {
    echo "processors: FAILED: $*"
    failures=$((failures + 1))
}

OUT=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-processors.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

start=$SECONDS
echo "processors: building x86-64 (ci), the portable form (portable) and aarch64 (aarch64)"
for preset in ci portable aarch64; do
    if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$JOBS" >/dev/null; }
    then
        echo "processors: FAILED: the $preset build"
        exit 1
    fi
done
echo "processors: built in $((SECONDS - start)) s"

for preset in portable aarch64; do
    log=$OUT/ctest-$preset.log
    if ctest --preset "$preset" -j "$JOBS" >"$log" 2>&1; then
        echo "processors: $preset: $(grep -E 'tests passed' "$log")"
    else
        fail "the $preset tests:"
        grep -E "Failed|\*\*\*" "$log" | head -20
    fi
done

# Only the entry points leave the libraries, as on x86-64.
vst_exports=$(aarch64-linux-gnu-nm -D --defined-only build/aarch64/tavrenix.so | awk '{print $3}' |
              LC_ALL=C sort | tr '\n' ' ')
lv2_exports=$(aarch64-linux-gnu-nm -D --defined-only build/aarch64/tavrenix.lv2/tavrenix.so |
              awk '{print $3}' | tr '\n' ' ')
if [ "$vst_exports" = "VSTPluginMain main " ] && [ "$lv2_exports" = "lv2_descriptor " ]; then
    echo "processors: aarch64 libraries export exactly VSTPluginMain and main, and lv2_descriptor"
else
    fail "aarch64 exports are '$vst_exports' and '$lv2_exports'"
fi

# GCC fuses a * b + c into one instruction on aarch64 unless told not to, and a fused product
# skips a rounding: the build keeps contraction off, and no fused instruction may show up.
fused=$(for lib in build/aarch64/tavrenix.so build/aarch64/tavrenix.lv2/tavrenix.so; do
            aarch64-linux-gnu-objdump -d --no-show-raw-insn "$lib"
        done | grep -cE '\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s' || true)
if [ "$fused" -eq 0 ]; then
    echo "processors: no fused multiply-add in the aarch64 libraries"
else
    fail "$fused fused multiply-add instructions in the aarch64 libraries"
fi

recorder=tests/windows/reference_recorder
if ! build/ci/$recorder >"$OUT/x86-64.txt" 2>"$OUT/x86-64.err"; then
    fail "the x86-64 reference recorder: $(head -1 "$OUT/x86-64.err")"
else
    for preset in portable aarch64; do
        run=(build/$preset/$recorder)
        [ "$preset" = aarch64 ] && run=(qemu-aarch64 -L /usr/aarch64-linux-gnu "${run[@]}")
        if ! "${run[@]}" >"$OUT/$preset.txt" 2>"$OUT/$preset.err"; then
            fail "the $preset reference recorder: $(head -1 "$OUT/$preset.err")"
        elif cmp -s "$OUT/x86-64.txt" "$OUT/$preset.txt"; then
            echo "processors: $preset prints the same $(wc -l <"$OUT/x86-64.txt") lines as x86-64"
        else
            fail "the $preset build differs from x86-64 (< x86-64, > $preset):"
            diff "$OUT/x86-64.txt" "$OUT/$preset.txt" | head -20
        fi
    done
fi

if [ $failures -ne 0 ]; then
    echo "processors: $failures check(s) failed"
    exit 1
fi
echo "processors: all checks passed in $((SECONDS - start)) s"
