#!/usr/bin/env bash
# Runs the tests that drive the built plug-in through its binary interface under valgrind
# memcheck: the binary-interface tests, the robustness tests and the VST 3 edition's tests (among
# them, for each edition, 1,000 instances created, used and closed, and instances closed while
# others render on their own threads: the VST library through its entry point, the LV2 edition
# through its descriptor, the VST 3 edition through its factory). Fails on any memcheck error and
# on any definite or indirect leak.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages valgrind
echo "memcheck: building the tests of the ci preset"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$JOBS" --target abi_tests robustness_tests vst3_tests >/dev/null

LOGS=build/ci/memcheck
mkdir -p "$LOGS"
status=0
for test in build/ci/tests/abi_tests build/ci/tests/robustness/robustness_tests \
    build/ci/tests/vst3/vst3_tests; do
    name=$(basename "$test")
    log="$LOGS/$name.log"
    if [ ! -x "$test" ]; then
        echo "memcheck: $test was not built" >&2
        status=1
        continue
    fi
    start=$(date +%s)
    # Fair scheduling lets the audio threads and the host thread take turns as on a real machine;
    # valgrind runs one thread at a time.
    # valgrind's CPU keeps no flush-to-zero or denormals-are-zero bit in MXCSR (it reads back
    # 0x1f80 whatever was set), so the tests of what the plug-in does under a host's flush modes
    # cannot run here (each edition's is named so: *FlushToZero*); the other builds run them.
    if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
        --fair-sched=yes --log-file="$log" "$test" --gtest_filter='-*FlushToZero*' \
        >"$log.out" 2>&1; then
        result=passed
    else
        result=FAILED
        status=1
    fi
    errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -1)
    lost=$(grep -E "(definitely|indirectly) lost:" "$log" | sed -E 's/.*(definitely|indirectly) lost: ([0-9,]+) bytes.*/\1 \2/' |
           paste -sd ' ' - || true)
    passed=$(grep -E "^\[  PASSED  \]" "$log.out" | head -1 || true)
    echo "memcheck: $name $result in $(( $(date +%s) - start )) s: ${errors:-?} errors," \
         "leaked: ${lost:-none (all heap blocks freed)}; ${passed:-tests did not all pass}"
    if [ "$result" = FAILED ]; then
        grep -E "^==[0-9]+== (Invalid|Conditional|Use of|Mismatched|[0-9,]+ bytes in)" "$log" | head -10 >&2 || true
        grep -E "FAILED|Failure" "$log.out" | head -10 >&2 || true
        echo "memcheck: see $log and $log.out" >&2
    fi
done
exit $status
