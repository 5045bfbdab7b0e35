#!/usr/bin/env bash
# A host nobody on this project wrote: Ardour's VST2 scanner must find the plug-in with one input,
# two outputs and replacing processing. It writes a cache file, so it gets folders of its own
# instead of the user's Ardour settings.
set -euo pipefail
plugin=$1
scanner=/usr/lib/ardour7/ardour-vst-scanner
if [ ! -x "$scanner" ]; then
    echo "SKIPPED: $scanner is not installed (Debian package ardour)"
    exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" LD_LIBRARY_PATH=/usr/lib/ardour7 \
    timeout 60 "$scanner" -f "$plugin"
cache=$(find "$home/cache" -name '*.v2i' | head -n 1)
if [ -z "$cache" ]; then
    echo "FAILED: the scanner wrote no cache entry for $plugin"
    exit 1
fi
cat "$cache"
for fact in 'n_inputs="1"' 'n_outputs="2"' 'can_process_replace="1"' 'has_editor="0"' \
            'is_instrument="0"' 'id="1414943320"'; do
    if ! grep -q "$fact" "$cache"; then
        echo "FAILED: the scanner did not report $fact"
        exit 1
    fi
done
echo "Ardour's scanner reports the plug-in as expected"
