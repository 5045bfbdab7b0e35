#!/usr/bin/env bash
# Fuzzes the three editions for a bounded time: builds the libFuzzer targets with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (preset "fuzz"), then runs the VST target
# (abi_fuzzer, the binary interface) from its committed seed corpus fuzz/corpus for half of
# FUZZ_SECONDS (120 by default), the LV2 target (lv2_fuzzer, the descriptor) from fuzz/lv2_corpus
# for a quarter and the VST 3 target (vst3_fuzzer, the module in its bundle) from
# fuzz/vst3_corpus for the rest, and reports executions, corpus and coverage of each. Fails on any
# sanitizer report, broken invariant, leak, timeout or crash, and names the input that caused it.
#
# Each target's time is shared between the forms of the lanes this machine runs (the AVX-512
# form, the AVX2 form and the baseline where the processor has AVX-512, the last two where it has
# AVX2, the baseline alone elsewhere): the form is fixed
# once per process, when the library loads, so each form gets a process of its own with
# TAVRENIX_LANES set. Without that, a machine with AVX2 would never fuzz the baseline groups that
# the Windows DLL and every processor without AVX2 run. Each process leaves a source-based
# coverage profile; a target's profiles are merged and reported as one, so that "not reached"
# counts only what no form reached. The functions not reached are counted, and named one a line
# with TAVRENIX_FUZZ_VERBOSE=1; those of a form that ran, which one edition or the other should
# reach, are named in any case (fuzz/coverage_report.py).
#
# A longer local run is the same command with more time, e.g.
#   FUZZ_SECONDS=3600 bash scripts/checks/fuzz.sh
# New inputs it finds stay in build/fuzz/found (VST), build/fuzz/found-lv2 and
# build/fuzz/found-vst3; FUZZ_MERGE=1 then
# adds to each committed corpus the fewest of them that reach every edge it does not yet reach,
# to be committed.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages clang libclang-rt-14-dev llvm python3

SECONDS_TO_RUN=${FUZZ_SECONDS:-120}
# The VST interface has far more calls to explore than the LV2 descriptor; the VST 3 interface
# has many too, but a narrower adapter behind them.
VST_SECONDS=$((SECONDS_TO_RUN / 2))
LV2_SECONDS=$((SECONDS_TO_RUN / 4))
VST3_SECONDS=$((SECONDS_TO_RUN - VST_SECONDS - LV2_SECONDS))
PROFILES=build/fuzz/profiles

echo "fuzz: building the fuzz targets (clang, address and undefined-behaviour sanitizers)"
build_preset fuzz >/dev/null

# The forms, by their TAVRENIX_LANES values. The kernel lists avx2 among the processor's flags
# only where it also saves the wide registers, as the library's own question requires.
if ! grep -q "^TAVRENIX_AVX2_LANES:BOOL=ON" build/fuzz/CMakeCache.txt; then
    FORMS=(baseline)
    echo "fuzz: this build holds no AVX2 form: all the time goes to the baseline, the only form"
elif ! grep -qw avx2 /proc/cpuinfo; then
    FORMS=(baseline)
    echo "fuzz: this processor has no AVX2: all the time goes to the baseline, the only form" \
         "it runs; the AVX2 form's functions cannot be reached here"
elif grep -q "^TAVRENIX_AVX512_LANES:BOOL=ON" build/fuzz/CMakeCache.txt &&
     grep -qw avx512f /proc/cpuinfo && grep -qw avx512dq /proc/cpuinfo &&
     grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo; then
    FORMS=(avx512 avx2 baseline)
    echo "fuzz: this processor has AVX-512: each target's time is shared by the AVX-512 form," \
         "the AVX2 form and the baseline, and its coverage is theirs together"
else
    FORMS=(avx2 baseline)
    echo "fuzz: this processor has AVX2: each target's time is shared by the AVX2 form and the" \
         "baseline, and its coverage is theirs together"
fi

# fuzz_form NAME FORM FUZZER CORPUS FOUND SECONDS: one run of one target in one form.
fuzz_form() {
    local name=$1 form=$2 fuzzer=$3 corpus=$4 found=$5 seconds=$6
    local run=$name-$form
    local artifacts=build/fuzz/artifacts-$run log=build/fuzz/$run.log
    rm -rf "$artifacts"
    mkdir -p "$found" "$artifacts"

    echo "fuzz: running $fuzzer for $seconds s from $corpus, lanes: $form"
    local status
    set +e
    TAVRENIX_LANES=$form LLVM_PROFILE_FILE="$PROFILES/$run.profraw" \
        "$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$found" "$corpus" >"$log" 2>&1
    status=$?
    set -e

    if [ $status -ne 0 ] || compgen -G "$artifacts/*" >/dev/null; then
        grep -E "ERROR|invariant broken|SUMMARY|runtime error" "$log" | head -20 >&2 || true
        local input
        for input in "$artifacts"/*; do
            [ -e "$input" ] && echo "fuzz: FAILED on input $input; reproduce with:" \
                "TAVRENIX_LANES=$form $fuzzer $input" >&2
        done
        echo "fuzz: $run FAILED (exit status $status); the whole log is in $log" >&2
        return 1
    fi
    if [ ! -s "$PROFILES/$run.profraw" ]; then
        echo "fuzz: $run left no coverage profile ($PROFILES/$run.profraw)" >&2
        return 1
    fi

    local executions rate final
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    final=$(grep -E "^#[0-9]+[[:space:]]+DONE" "$log" | tail -1)
    echo "fuzz: $run: $executions executions ($rate per second), no failure"
    echo "fuzz: $run: final state: ${final#*DONE }"
}

# fuzz_target NAME FUZZER LIBRARY CORPUS FOUND SECONDS FOLDERS WHAT: runs one target in every
# form and reports on it; the coverage report counts the functions of LIBRARY defined in FOLDERS
# (a pattern), which are WHAT.
fuzz_target() {
    local name=$1 fuzzer=$2 library=$3 corpus=$4 found=$5 seconds=$6 folders=$7 what=$8
    if [ ! -x "$fuzzer" ]; then
        echo "fuzz: $fuzzer was not built (is the compiler clang?)" >&2
        return 1
    fi
    mkdir -p "$PROFILES"
    rm -f "$PROFILES/$name"-*.profraw "$PROFILES/$name.profdata"

    # Each form gets an equal share, and at least a second: libFuzzer reads -max_total_time=0 as
    # no limit at all.
    local share=$((seconds / ${#FORMS[@]})) form failed=0
    [ "$share" -ge 1 ] || share=1
    for form in "${FORMS[@]}"; do
        fuzz_form "$name" "$form" "$fuzzer" "$corpus" "$found" "$share" || failed=1
    done
    [ $failed -eq 0 ] || return 1

    echo "fuzz: $name: corpus: $(find "$corpus" -type f | wc -l) committed inputs +" \
         "$(find "$found" -type f | wc -l) found in this and earlier local runs"
    # Which of the functions under test some form reached: the runs' profiles added up.
    if [ ${#FORMS[@]} -gt 1 ]; then
        local forms=${FORMS[*]}
        echo "fuzz: $name: coverage of its runs in ${forms// / and } together:"
    fi
    llvm-profdata merge -sparse "$PROFILES/$name"-*.profraw -o "$PROFILES/$name.profdata" ||
        return 1
    llvm-cov export -instr-profile "$PROFILES/$name.profdata" "$library" |
        python3 fuzz/coverage_report.py "$name" "$folders" "$what" || return 1

    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        local seeds
        seeds=$(find "$corpus" -type f | wc -l)
        LLVM_PROFILE_FILE="$PROFILES/merging-$name.profraw" \
            "$fuzzer" -set_cover_merge=1 -use_counters=0 "$corpus" "$found" \
            >"build/fuzz/$name.log.merge" 2>&1
        echo "fuzz: $name: merged into $corpus: $seeds -> $(find "$corpus" -type f | wc -l) inputs"
    fi
}

status=0
fuzz_target vst build/fuzz/fuzz/abi_fuzzer build/fuzz/tavrenix.so fuzz/corpus build/fuzz/found \
    "$VST_SECONDS" '(core|shell|params|dsp|vst)' \
    "plug-in functions (core/, shell/, params/, dsp/, vst/)" || status=1
# The core behind the LV2 adapter also serves VST calls that the descriptor never makes, so only
# the adapter's own functions are counted for it.
fuzz_target lv2 build/fuzz/fuzz/lv2_fuzzer build/fuzz/tavrenix.lv2/tavrenix.so fuzz/lv2_corpus \
    build/fuzz/found-lv2 "$LV2_SECONDS" 'lv2' "LV2 adapter functions (lv2/)" || status=1
# Likewise the VST 3 adapter's own functions (vst3/, its binary interface's declarations too).
VST3_MODULE=$(ls build/fuzz/tavrenix.vst3/Contents/*-linux/tavrenix.so 2>/dev/null | head -1)
fuzz_target vst3 build/fuzz/fuzz/vst3_fuzzer "${VST3_MODULE:-build/fuzz/tavrenix.vst3}" \
    fuzz/vst3_corpus build/fuzz/found-vst3 "$VST3_SECONDS" 'vst3' \
    "VST 3 adapter functions (vst3/)" || status=1

# The core serves every edition, each with calls the others never make (the replacing path, the
# LV2 run's written outputs): what no form of any edition reached, all the runs added up.
if [ $status -eq 0 ]; then
    echo "fuzz: core: coverage of the editions' runs together:"
    llvm-profdata merge -sparse "$PROFILES/vst.profdata" "$PROFILES/lv2.profdata" \
        "$PROFILES/vst3.profdata" -o "$PROFILES/all.profdata" &&
        llvm-cov export -instr-profile "$PROFILES/all.profdata" build/fuzz/tavrenix.so \
            -object build/fuzz/tavrenix.lv2/tavrenix.so -object "$VST3_MODULE" |
        python3 fuzz/coverage_report.py core '(core|params|dsp)' \
            "core functions (core/, params/, dsp/) in any edition" \
            "$(IFS=,; echo "${FORMS[*]}")" || status=1
fi
exit $status
