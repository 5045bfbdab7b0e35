#!/usr/bin/env bash
# Every form of the lanes gives the same bits, and a processor never runs an instruction it lacks.
# The ci preset's tests (run by scripts/test.sh in the form this processor chooses) run again with
# each narrower form forced (TAVRENIX_LANES=avx2 where the processor has AVX-512, and
# TAVRENIX_LANES=baseline); the libraries hold AVX instructions only in the wide forms' functions
# and AVX-512 ones only in the AVX-512 form's; the unit and binary-interface tests run under
# qemu-x86_64 on an emulated processor with AVX2 but no AVX-512 (Haswell) with the setting asking
# for AVX-512, where the dispatch test must report AVX2, and on one without AVX2 (Nehalem), where
# it must report the baseline: any instruction the emulated processor lacks would stop the tests
# with an illegal-instruction signal.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages "${BUILD_PACKAGES[@]}" qemu-user binutils

failures=0
fail() {
    echo "lane-forms: FAILED: $*"
    failures=$((failures + 1))
}

build_preset ci >/dev/null
if ! grep -q "TAVRENIX_AVX2_LANES:BOOL=ON" build/ci/CMakeCache.txt; then
    echo "lane-forms: this build holds only the baseline form; nothing to compare"
    exit 0
fi

OUT=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-lane-forms.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

# The kernel lists the avx512 flags only where it also saves the mask and ZMM registers.
FORCED=(baseline)
if grep -q "TAVRENIX_AVX512_LANES:BOOL=ON" build/ci/CMakeCache.txt &&
   grep -qw avx512f /proc/cpuinfo && grep -qw avx512dq /proc/cpuinfo &&
   grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo; then
    FORCED=(avx2 baseline)
fi
for form in "${FORCED[@]}"; do
    if TAVRENIX_LANES=$form ctest --preset ci -j "$JOBS" >"$OUT/$form.log" 2>&1; then
        echo "lane-forms: $form forced: $(grep -E 'tests passed' "$OUT/$form.log")"
    else
        fail "the tests with $form forced:"
        grep -E "Failed|\*\*\*" "$OUT/$form.log" | head -20
    fi
done

# Only the wide forms' own functions may hold an instruction of the VEX or EVEX encoding (whose
# mnemonics begin with v): anything else would run on every processor. Only the AVX-512 form's may
# name a ZMM register, a mask register or one of the sixteen registers only EVEX reaches.
for lib in build/ci/tavrenix.so build/ci/tavrenix.lv2/tavrenix.so; do
    code=$(objdump -d --no-show-raw-insn -C "$lib")
    outside=$(awk '/^[0-9a-f]+ </ { f = $0 } $2 ~ /^v/ && f !~ /Avx2|Avx512/ { print f }' \
              <<<"$code" | sort -u)
    evex=$(awk '/^[0-9a-f]+ </ { f = $0 }
                /%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])/ && f !~ /Avx512/ { print f }' \
           <<<"$code" | sort -u)
    if [ -n "$outside" ]; then
        fail "$lib: AVX instructions outside the wide forms: $(echo "$outside" | head -3)"
    elif [ -n "$evex" ]; then
        fail "$lib: AVX-512 instructions outside the AVX-512 form: $(echo "$evex" | head -3)"
    else
        echo "lane-forms: $lib: AVX instructions only in the wide forms' functions, AVX-512" \
             "only in the AVX-512 form's"
    fi
done

# cpu model, setting, the form the dispatch test must report
for run in "Haswell avx512 AVX2" "Nehalem avx512 SSE2"; do
    read -r cpu setting form <<<"$run"
    for tests in unit_tests abi_tests; do
        log=$OUT/$cpu-$tests.log
        if ! TAVRENIX_LANES=$setting qemu-x86_64 -cpu "$cpu" "build/ci/tests/$tests" \
            >"$log" 2>&1; then
            fail "$tests on an emulated $cpu (exit status $?):"
            grep -E "FAILED|Illegal|signal" "$log" | head -10
        elif [ "$tests" = unit_tests ] && ! grep -q "^lanes: $form " "$log"; then
            fail "on an emulated $cpu the dispatch test reports: $(grep '^lanes:' "$log")"
        else
            echo "lane-forms: $cpu: $tests: $(grep -E '^\[  PASSED  \]' "$log")" \
                 "$([ "$tests" = unit_tests ] && grep '^lanes:' "$log")"
        fi
    done
done

if [ $failures -ne 0 ]; then
    echo "lane-forms: $failures check(s) failed"
    exit 1
fi
echo "lane-forms: all checks passed"
