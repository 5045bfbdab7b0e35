#!/usr/bin/env bash
# Builds everything and runs every test: the warnings-as-errors build, then the same tests under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer, then each extra check
# in scripts/checks/ (Windows build, fuzzing, memory checks...).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
    "${PACKAGE_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

status=0
passed=0
failed=0
run_step() {
    echo "==== $*"
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "==== FAILED: $*"
        failed=$((failed + 1))
        status=1
    fi
}

for preset in ci asan tsan; do
    run_step build_preset "$preset"
    run_step ctest --preset "$preset" -j "$JOBS"
done

for check in scripts/checks/*.sh; do
    [ -e "$check" ] || continue
    run_step bash "$check"
done

if [ $status -eq 0 ]; then echo "==== all test steps passed"; else echo "==== some test steps failed"; fi
echo "steps: $passed passed, $failed failed"
exit $status
