#!/usr/bin/env bash
# What the browser edition costs, side by side on this machine: the C interface natively (this
# processor's form of the lanes and the portable form the WebAssembly module is built from), the
# module under node and in headless Chromium, and renderOffline end to end. Builds the release
# preset's two timers and the web preset first; SECONDS (default 20) is the audio timed per round.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${1:-20}
require_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" --target tavrenix-web-speed tavrenix-web-speed-portable \
    >/dev/null
build_preset web >/dev/null
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null

echo "web-bench: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD)," \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
build/release/bench/tavrenix-web-speed "$seconds"
build/release/bench/tavrenix-web-speed-portable "$seconds"
TAVRENIX_WEB_BUILD=build/web node bench/web_speed.mjs "$seconds"
