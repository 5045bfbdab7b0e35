#!/usr/bin/env bash
# The VST 3 edition as a host nobody on this project wrote finds it: Ardour 7's VST 3 scanner
# must list the class "Tavrenix", an effect filed under Fx|Modulation, with one input and two
# outputs. The scanner exits with 0 even where it found nothing, so its cache file is what is
# read; it writes that file under XDG_CACHE_HOME, which points into a scratch folder here instead
# of the user's Ardour settings.
#
# The bundle is the first argument (ctest passes the build's own); without one, TAVRENIX_BUILD_DIR
# names the build (default build/ci, which this script builds). Exit status 77: no scanner.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

# Run as a check of its own (no bundle given), it installs the scanner as the other checks do;
# under ctest a machine without it skips.
[ $# -ge 1 ] || require_packages ardour
SCANNER=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$SCANNER" ]; then
    echo "vst3-ardour: SKIPPED: $SCANNER is not installed (Debian package ardour)"
    exit 77
fi

if [ $# -ge 1 ]; then
    BUNDLE=$1
else
    check_build vst3-ardour
    BUNDLE=$BUILD/tavrenix.vst3
fi
[ -d "$BUNDLE" ] || { echo "vst3-ardour: FAILED: no bundle at $BUNDLE"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-vst3-scan.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" LD_LIBRARY_PATH=/usr/lib/ardour7 \
    timeout 60 "$SCANNER" -f "$BUNDLE" >"$WORK/scan.log" 2>&1 || true
cat "$WORK/scan.log"
cache=$(find "$WORK/cache" -name '*.v3i' 2>/dev/null | head -n 1)
if [ -z "$cache" ]; then
    echo "vst3-ardour: FAILED: the scanner wrote no cache entry for $BUNDLE"
    exit 1
fi
cat "$cache"

failures=0
# One class, and what Ardour read of it.
classes=$(grep -c '<VST3Info ' "$cache" || true)
if [ "$classes" != 1 ]; then
    echo "vst3-ardour: FAILED: the scanner lists $classes classes, not 1"
    failures=$((failures + 1))
fi
for fact in 'name="Tavrenix"' 'vendor="Tavrenix"' 'category="Fx|Modulation"' \
            'uid="54617672656E69785377656570445633"' 'n_inputs="1"' 'n_outputs="2"' \
            'n_aux_inputs="0"' 'n_aux_outputs="0"' 'n_midi_inputs="0"' 'n_midi_outputs="0"'; do
    if ! grep -qF "$fact" "$cache"; then
        echo "vst3-ardour: FAILED: the scanner did not report $fact"
        failures=$((failures + 1))
    fi
done
if grep -qiE 'error|warning' "$WORK/scan.log"; then
    echo "vst3-ardour: FAILED: the scanner complained"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "vst3-ardour: Ardour's scanner reports the plug-in as expected"
[ "$failures" -eq 0 ]
