#!/usr/bin/env bash
# The layering, checked: each folder includes only its own headers, the folders below it and the
# standard library or Debian's headers, never a folder above it or beside it:
#   dsp/ (the arithmetic) <- params/ (the parameters) <- core/ (the instance)
#   <- vst/, lv2/, vst3/ and web/ (the formats' adapters, the browser's C interface among them)
#   <- shell/ (the VST edition, on vst/)
#   <- host/ (the tools' plug-in host) <- tools/ <- bench/, fuzz/, tests/ (and each tool's tests)
# and the LV2 and VST 3 editions' binaries hold nothing of the VST effect base.
# docs/architecture.md says why.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
require_packages binutils

# Each folder's rank: a file may include a folder of a lower rank, or its own.
declare -A RANK=([dsp]=0 [params]=1 [core]=2 [vst]=3 [lv2]=3 [vst3]=3 [web]=3 [shell]=4 [host]=5
                 [tools]=6 [bench]=7 [fuzz]=7 [tests]=7)
TOP_RANK=7

# The rank of a file: its folder's, but a tool's own tests sit with the tests.
rank_of_file() {
    case "$1" in
        tools/*/tests/*) echo "$TOP_RANK" ;;
        *) echo "${RANK[${1%%/*}]}" ;;
    esac
}

failures=0
while IFS= read -r file; do
    from=${file%%/*}
    from_rank=$(rank_of_file "$file")
    while IFS= read -r included; do
        # Only the project's own headers are judged (lv2/core/lv2.h and the like are Debian's).
        [ -f "$included" ] || continue
        to=${included%%/*}
        [ "$to" = "$from" ] && continue
        to_rank=${RANK[$to]:-}
        [ -n "$to_rank" ] || continue
        if [ "$to_rank" -lt "$from_rank" ] || [ "$from_rank" -eq "$TOP_RANK" ]; then
            continue
        fi
        echo "layering: $file includes $included: $to/ is not below $from/"
        failures=$((failures + 1))
    done < <(sed -nE 's/^#include "([^"]+)".*/\1/p' "$file")
done < <(git ls-files "${!RANK[@]}" | grep -E '\.(h|cpp)$')

# The LV2 and VST 3 binaries: no symbol of the VST base, its record, its effect class (SweepDelay,
# not the stereo instance's StereoSweepDelay) or its dispatcher.
for bundle in build/ci/tavrenix.lv2/tavrenix.so build/ci/tavrenix.vst3/Contents/*-linux/tavrenix.so; do
    if [ -e "$bundle" ]; then
        vst=$(nm -C --defined-only "$bundle" | grep -E 'AudioEffect|AEffect|[^A-Za-z]SweepDelay::|dispatchEntry' || true)
        if [ -n "$vst" ]; then
            echo "layering: $bundle holds VST code:"
            echo "$vst" | head -n 5
            failures=$((failures + 1))
        fi
    else
        echo "layering: $bundle not built (the ci preset builds it first)"
        failures=$((failures + 1))
    fi
done

echo "layering: $failures faults"
[ "$failures" -eq 0 ]
