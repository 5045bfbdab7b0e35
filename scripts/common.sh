# Shared by the project's scripts: finds the checkout and installs what a fresh Debian machine lacks.
set -euo pipefail

TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$TOP"

JOBS=$(nproc 2>/dev/null || echo 2)

# Everything the build, the demo and the tests use, by Debian package name.
BUILD_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                libsndfile1-dev libcli11-dev nlohmann-json3-dev lv2-dev liblilv-dev)
DEMO_PACKAGES=(sox)
TEST_PACKAGES=(valgrind clang clang-format libclang-rt-14-dev binutils zam-plugins lsp-plugins-vst ardour
               g++-mingw-w64-x86-64-posix wine64 lilv-utils sordi
               g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user mda-lv2
               ecasound jalv jackd2 python3 lintian man-db unzip)
# The browser edition's build (Debian's emscripten) and scripts/web.sh's static server (python3);
# for its tests, Chromium to run them in, node for the test driver and curl to ask the server for
# the page. npm, which installs the test driver, the page's linter and formatter (`npm ci`),
# comes with the machine's node.
WEB_BUILD_PACKAGES=(emscripten python3)
WEB_PACKAGES=("${WEB_BUILD_PACKAGES[@]}" chromium nodejs curl)
# What scripts/package.sh needs beyond the build's: the manual page's generator, dpkg-shlibdeps,
# the cross compilers, and for the arm64 renderer the target's own libraries, from Debian's
# multiarch packages (a NAME:ARCH here adds ARCH to dpkg's architectures).
PACKAGE_PACKAGES=(help2man dpkg-dev g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user
                  g++-mingw-w64-x86-64-posix libsndfile1-dev:arm64 liblilv-dev:arm64
                  libstdc++6:arm64)

# Installs the given packages when run as root; otherwise names the missing ones and stops.
require_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        for p in "${missing[@]}"; do
            if [[ "$p" == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p##*:}"; then
                dpkg --add-architecture "${p##*:}"
            fi
        done
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        local first=""
        for p in "${missing[@]}"; do
            [[ "$p" == *:* ]] && first="sudo dpkg --add-architecture ${p##*:} && sudo apt-get update && "
        done
        echo "Missing Debian packages: ${missing[*]}; install them with: ${first}sudo apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
}

# Configures and builds one preset.
build_preset() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$JOBS"
}

# The build a check plays: the folder TAVRENIX_BUILD_DIR names, or the ci preset, built first.
# Sets BUILD; the check's name goes on its line.
check_build() {
    if [ -n "${TAVRENIX_BUILD_DIR:-}" ]; then
        BUILD=$(cd "$TAVRENIX_BUILD_DIR" && pwd)
    else
        echo "$1: building preset ci"
        build_preset ci >/dev/null
        BUILD=$TOP/build/ci
    fi
}
