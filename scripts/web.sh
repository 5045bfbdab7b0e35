#!/usr/bin/env bash
# Builds the browser edition (preset web: the WebAssembly module, tavrenix.js beside it and the
# page) and serves it on 127.0.0.1, printing the address to open. --build-only builds it and
# stops, leaving the page in build/web/site; --port N serves on port N (default 8733).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_only=0
port=8733
while [ $# -gt 0 ]; do
    case "$1" in
        --build-only) build_only=1 ;;
        --port)
            [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
            port=$2
            shift
            ;;
        -h | --help)
            echo "usage: scripts/web.sh [--build-only] [--port N]"
            exit 0
            ;;
        *)
            echo "web.sh: unknown option $1 (try --help)" >&2
            exit 2
            ;;
    esac
    shift
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web.sh: --port takes a number from 1 to 65535, not $port" >&2
    exit 2
fi

require_packages "${BUILD_PACKAGES[@]}" "${WEB_BUILD_PACKAGES[@]}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$JOBS" --target tavrenix-web >/dev/null
SITE=$TOP/build/web/site
echo "web.sh: the page is in $SITE"
[ "$build_only" -eq 1 ] && exit 0

echo "web.sh: serving it at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$SITE" "$port"
