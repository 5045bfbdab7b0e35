#!/usr/bin/env bash
# The layering, checked: the core's folders include only core folders and the standard library,
# the format adapters include the core and their own interface only, and the LV2 edition's binary
# holds nothing of the VST effect base. docs/architecture.md lists who may include whom.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
require_packages binutils

# Folder: the project folders its files may include.
declare -A ALLOWED=(
    [core]="core dsp params"
    [dsp]="core dsp params"
    [params]="core dsp params"
    [vst]="core vst"
    [shell]="core dsp params vst shell"
    [lv2]="core dsp params lv2"
)

failures=0
for folder in "${!ALLOWED[@]}"; do
    while IFS= read -r line; do
        file=${line%%:*}
        included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
        target=${included%%/*}
        # Headers outside the project's folders (lv2/core/lv2.h is Debian's) are not ours to judge.
        [ -d "$target" ] || continue
        [ "$included" != "${included#lv2/core/}" ] && continue
        if ! grep -qw "$target" <<<"${ALLOWED[$folder]}"; then
            echo "layering: $file includes $included, outside what $folder/ may include"
            failures=$((failures + 1))
        fi
    done < <(grep -H '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
done

# The LV2 binary: no symbol of the VST base, its record or its dispatcher.
bundle=build/ci/tavrenix.lv2/tavrenix.so
if [ -e "$bundle" ]; then
    vst=$(nm -C --defined-only "$bundle" | grep -E 'AudioEffect|AEffect|SweepDelay::|dispatchEntry' || true)
    if [ -n "$vst" ]; then
        echo "layering: $bundle holds VST code:"
        echo "$vst" | head -n 5
        failures=$((failures + 1))
    fi
else
    echo "layering: $bundle not built (the ci preset builds it first)"
    failures=$((failures + 1))
fi

echo "layering: $failures faults"
[ "$failures" -eq 0 ]
