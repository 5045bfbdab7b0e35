#!/usr/bin/env bash
# The browser edition (preset web): the page's own JavaScript linted and formatted (eslint and
# prettier, pinned in package-lock.json, installed by `npm ci`); the WebAssembly module under node
# and tavrenix.js and the page in Debian's headless Chromium, driven by playwright-core
# (tests/web/): their renders the LV2 edition's bits through tavrenix-render at 44.1, 48 and
# 96 kHz, the page end to end, its screenshot, odd files, and memory over a long render; and
# scripts/web.sh building the page, serving it on 127.0.0.1 and refusing what it cannot take.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
if ! command -v npm >/dev/null; then
    echo "web: npm is missing: it comes with node (https://nodejs.org), which the tests run under" >&2
    exit 1
fi

failures=0
fail() {
    echo "web: FAILED: $*"
    failures=$((failures + 1))
}

echo "web: installing the test driver, linter and formatter (npm ci)"
npm ci --no-audit --no-fund --loglevel=error >/dev/null || { echo "web: npm ci failed" >&2; exit 1; }
if npm run --silent lint >/dev/null 2>&1; then
    echo "web: eslint and prettier find nothing"
else
    fail "eslint or prettier: npm run lint says"
    npm run --silent lint 2>&1 | tail -n 20
fi

# The native renderer and LV2 edition the browser edition is held to: the ci preset's.
check_build web
echo "web: building preset web"
build_preset web >/dev/null

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-web-check.XXXXXX")
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT

if TAVRENIX_WEB_BUILD=build/web TAVRENIX_NATIVE_BUILD=$BUILD timeout 600 node --test --test-concurrency=1 tests/web/ \
    >"$WORK/tests.log" 2>&1; then
    echo "web: $(grep -E '^# (tests|pass)' "$WORK/tests.log" | tr '\n' ' ')"
    grep -E '^# memory:' "$WORK/tests.log" | sed 's/^# /web: /'
else
    fail "the browser edition's tests:"
    grep -E '^not ok|error:|expected|actual|# (pass|fail)' "$WORK/tests.log" | head -n 30
fi

# scripts/web.sh: a bad option is one line and a non-zero exit; served, the page answers.
if bash scripts/web.sh --port 0 >"$WORK/bad.out" 2>&1; then
    fail "scripts/web.sh --port 0 was taken"
elif [ "$(wc -l <"$WORK/bad.out")" -ne 1 ]; then
    fail "scripts/web.sh --port 0 said more than one line: $(cat "$WORK/bad.out")"
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash scripts/web.sh --port "$port" >"$WORK/serve.out" 2>&1 &
server=$!
for _ in $(seq 50); do
    grep -q "http://127.0.0.1:$port/" "$WORK/serve.out" && curl -sf "http://127.0.0.1:$port/" \
        -o "$WORK/index.html" && break
    sleep 0.2
done
if ! grep -q "<title>Tavrenix" "$WORK/index.html" 2>/dev/null; then
    fail "scripts/web.sh served no page at http://127.0.0.1:$port/: $(cat "$WORK/serve.out")"
elif ! curl -sf "http://127.0.0.1:$port/tavrenix.wasm" -o /dev/null; then
    fail "scripts/web.sh serves no tavrenix.wasm beside the page"
else
    echo "web: scripts/web.sh serves the page at http://127.0.0.1:$port/"
fi
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
server=""

echo "web: $failures faults"
[ "$failures" -eq 0 ]
