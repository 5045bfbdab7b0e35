#!/usr/bin/env bash
# Makes what a musician installs, in build/packages/: the Debian packages for amd64 (this machine)
# and arm64 (cross-built), and the zip for 64-bit Windows, each by the steps of its package-*
# workflow preset (configure, build, cpack; see packaging/). One line per package made. Run on an
# amd64 Debian machine.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

if [ "$(dpkg --print-architecture)" != amd64 ]; then
    echo "package.sh: the package presets cross-build from amd64; this machine is $(dpkg --print-architecture)" >&2
    exit 1
fi

OUT=$TOP/build/packages
rm -rf "$OUT"
mkdir -p "$OUT"

# The changelog's date and the manual page's, from the last commit, so that packing one commit
# twice gives the same documents.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git -C "$TOP" log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH=$epoch
fi

for preset in package-amd64 package-arm64 package-windows; do
    log=$TOP/build/$preset.log
    mkdir -p "$TOP/build"
    start=$SECONDS
    # The workflow preset's three steps, with as many compile jobs as the machine has cores.
    if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$JOBS" &&
           cpack --preset "$preset"; } >"$log" 2>&1; then
        grep -E -i -m 20 'error|fatal' "$log" >&2 || tail -n 20 "$log" >&2
        echo "package.sh: FAILED: $preset; its log is $log" >&2
        exit 1
    fi
    # CPack names what it made: "CPack: - package: PATH generated."
    made=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log")
    if [ -z "$made" ] || [ ! -f "$made" ]; then
        echo "package.sh: FAILED: $preset made no package; its log is $log" >&2
        exit 1
    fi
    cp "$made" "$OUT/"
    echo "package.sh: build/packages/$(basename "$made") ($(stat -c %s "$made") bytes, $preset, $((SECONDS - start)) s)"
done
