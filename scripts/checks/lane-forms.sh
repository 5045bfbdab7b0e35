#!/usr/bin/env bash
# Every form of the lanes gives the same bits, and a processor without AVX2 never runs one AVX2
# instruction. The ci preset's tests (run by scripts/test.sh in the form this processor chooses)
# run again with the baseline forced (TAVRENIX_LANES=baseline); the libraries hold AVX
# instructions only in the AVX2 form's functions; the unit and binary-interface
# tests run under qemu-x86_64 on an emulated processor with AVX2 (Haswell), so that the AVX2 form
# is tested whatever this machine has, and on one without it (Nehalem) with the setting asking
# for AVX2: there the dispatch test must report the baseline, and any AVX2 instruction would stop
# the tests with an illegal-instruction signal.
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

if TAVRENIX_LANES=baseline ctest --preset ci -j "$JOBS" >"$OUT/baseline.log" 2>&1; then
    echo "lane-forms: baseline forced: $(grep -E 'tests passed' "$OUT/baseline.log")"
else
    fail "the tests with the baseline forced:"
    grep -E "Failed|\*\*\*" "$OUT/baseline.log" | head -20
fi

# Only the AVX2 form's own functions may hold an instruction of the VEX encoding (whose mnemonics
# begin with v): anything else would run on every processor.
for lib in build/ci/tavrenix.so build/ci/tavrenix.lv2/tavrenix.so; do
    outside=$(objdump -d --no-show-raw-insn -C "$lib" |
              awk '/^[0-9a-f]+ </ { f = $0 } $2 ~ /^v/ && f !~ /Avx2/ { print f }' | sort -u)
    if [ -n "$outside" ]; then
        fail "$lib: AVX instructions outside the AVX2 form: $(echo "$outside" | head -3)"
    else
        echo "lane-forms: $lib: AVX instructions only in the AVX2 form's functions"
    fi
done

# cpu model, setting, the form the dispatch test must report
for run in "Haswell avx2 AVX2" "Nehalem avx2 SSE2"; do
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
