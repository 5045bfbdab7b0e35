#!/usr/bin/env bash
# The Windows builds: cross-builds tavrenix.dll (the VST edition) and the VST 3 bundle's module
# with mingw-w64, checks what each exports and imports and that their wide forms of the lanes
# suit Windows' stack, runs the binary-interface tests against the DLL (with each form of the
# lanes the processor has forced in turn) and the VST 3 edition's tests against the module under
# Wine, and compares what a host sees of the DLL (audio, parameter values, texts) with the Linux
# build, byte for byte, in each form.
#
# TAVRENIX_WINDOWS_DLL names another tavrenix.dll to hold to all of that instead of the build's,
# such as the one in the Windows zip (scripts/checks/packages.sh), and TAVRENIX_WINDOWS_VST3
# another module (the tavrenix.vst3 file inside Contents/x86_64-win/); the tests are still the
# build's.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages g++-mingw-w64-x86-64-posix wine64 libgtest-dev binutils-mingw-w64-x86-64

WIN_BUILD=build/windows
DLL=${TAVRENIX_WINDOWS_DLL:-$WIN_BUILD/tavrenix.dll}
VST3=${TAVRENIX_WINDOWS_VST3:-$WIN_BUILD/tavrenix.vst3/Contents/x86_64-win/tavrenix.vst3}
WIN_TESTS=$WIN_BUILD/tests/windows/windows_abi_tests.exe
VST3_TESTS=$WIN_BUILD/tests/vst3/vst3_tests.exe
WIN_RECORDER=$WIN_BUILD/tests/windows/reference_recorder.exe
LINUX_RECORDER=build/ci/tests/windows/reference_recorder
OBJDUMP=x86_64-w64-mingw32-objdump
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# Seconds allowed for one Wine call; the first one also creates the Wine prefix.
WINE_TIMEOUT=120

failures=0
fail() {
    echo "windows: FAILED: $*"
    failures=$((failures + 1))
}

start=$SECONDS
echo "windows: cross-building with the windows preset"
# Compiler and CMake errors go to stderr and stay visible; the progress lines are dropped.
if ! { cmake --preset windows >/dev/null && cmake --build --preset windows -j "$JOBS" >/dev/null; }
then
    echo "windows: FAILED: the Windows cross build"
    exit 1
fi
echo "windows: building the Linux reference recorder (ci preset)"
if ! { cmake --preset ci >/dev/null &&
       cmake --build --preset ci -j "$JOBS" --target reference_recorder >/dev/null; }; then
    echo "windows: FAILED: the Linux reference recorder's build"
    exit 1
fi
echo "windows: built in $((SECONDS - start)) s"

# ---- what each image is, exports and imports --------------------------------------------------
# Holds one image to what a host loads alone: a 64-bit PE image exporting exactly the names given
# (sorted, as "A B C"), importing only system DLLs, and no string formatter from msvcrt.dll.
check_image() {
    local image=$1 expected=$2
    if [ ! -f "$image" ]; then
        fail "$image is missing"
        return
    fi
    local headers
    headers=$($OBJDUMP -p "$image")
    if grep -q "file format pei-x86-64" <<<"$headers"; then
        echo "windows: $image is a 64-bit PE image"
    else
        fail "$image is not a pei-x86-64 image"
    fi

    # The export names: the lines after "[Ordinal/Name Pointer] Table" up to the next blank line.
    local exports
    exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && NF == 0 {exit}
                   on {print $NF}' <<<"$headers" | LC_ALL=C sort | tr '\n' ' ')
    if [ "$exports" = "$expected " ]; then
        echo "windows: $image exports exactly $expected"
    else
        fail "$image exports '$exports', expected only $expected"
    fi

    local imports dll
    imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers" | sort -u)
    echo "windows: $image imports from $(tr '\n' ' ' <<<"$imports")"
    # Only DLLs every Windows installation has: the static runtime leaves nothing else to ship.
    while read -r dll; do
        [ -n "$dll" ] || continue
        case "${dll,,}" in
            kernel32.dll | msvcrt.dll | ntdll.dll | advapi32.dll | user32.dll | api-ms-win-*.dll) ;;
            *) fail "$image imports $dll, which is not a system DLL" ;;
        esac
    done <<<"$imports"

    # The display texts must be formatted by mingw-w64's own C99 printf, linked into the image: a
    # string formatter imported from msvcrt.dll rounds ties and spells infinities differently.
    local formatters
    formatters=$(awk '/DLL Name:/ {dll = tolower($3)} /Export Tables/ {dll = ""}
                      dll == "msvcrt.dll" && NF >= 3 {print $3}' <<<"$headers" |
                     grep -E '^_{0,2}v?s[ncw]?printf' || true)
    if [ -z "$formatters" ]; then
        echo "windows: $image imports no string formatter from msvcrt.dll"
    else
        fail "$image imports string formatters from msvcrt.dll: $(tr '\n' ' ' <<<"$formatters")"
    fi
}

# Holds one image's wide forms of the lanes to what Windows' stack allows: it is aligned to 16
# bytes only, and GCC cannot realign it for a 32- or 64-byte register moved there with an aligned
# move, which would fault. Unaligned moves, and operands read from the stack by arithmetic, are
# safe. The AVX instructions must lie in the wide forms' own functions only.
check_wide_forms() {
    local image=$1 code aligned outside
    code=$($OBJDUMP -d --no-show-raw-insn -C "$image")
    aligned=$(awk '/^[0-9a-f]+ </ { f = $0 }
                   $2 ~ /^v(movap|movdqa|movnt)/ && /\(%r[sb]p/ && /%[yz]mm/ { print f ": " $0 }' \
              <<<"$code" | head -3)
    if [ -n "$aligned" ]; then
        fail "$image moves a wide register to the stack aligned: $aligned"
        return
    fi
    # A stripped image (the zip's) names no function: what lies where was held to the build's own
    # image, which names them; here only the wide forms' registers can be looked for.
    if ! grep -q "tavrenix::" <<<"$code"; then
        if grep -q "%zmm" <<<"$code" && grep -q "%ymm" <<<"$code"; then
            echo "windows: $image (stripped) uses the AVX2 and AVX-512 registers, with no aligned" \
                 "move of a wide register to the stack"
        else
            fail "$image (stripped) uses no AVX2 or no AVX-512 register"
        fi
        return
    fi
    outside=$(awk '/^[0-9a-f]+ </ { f = $0 } $2 ~ /^v/ && f !~ /Avx2|Avx512/ { print f }' \
              <<<"$code" | sort -u | head -3)
    if ! grep -q "Avx512Ops" <<<"$code"; then
        fail "$image holds no AVX-512 form of the lanes"
    elif [ -n "$outside" ]; then
        fail "$image holds AVX instructions outside the wide forms: $outside"
    else
        echo "windows: $image holds the AVX2 and AVX-512 forms, with no aligned move of a wide" \
             "register to the stack"
    fi
}

[ -f "$DLL" ] || { echo "windows: FAILED: $DLL is missing"; exit 1; }
check_image "$DLL" "VSTPluginMain main"
check_wide_forms "$DLL"
# The VST 3 module: the factory and Windows' two entry points, not Linux's.
check_image "$VST3" "ExitDll GetPluginFactory InitDll"
check_wide_forms "$VST3"

# ---- under Wine --------------------------------------------------------------------------------
# Everything Wine and the check write, in one folder that goes however the check ends: the Wine
# prefix, the outputs, and the temporary folder, where Debian's Wine makes a wine-XXXXXX folder
# for its server's socket and lock that it never removes.
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-windows.XXXXXX")
cleanup() {
    timeout 30 "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
WINEPREFIX=$SCRATCH/prefix
OUT=$SCRATCH/out
mkdir -p "$WINEPREFIX" "$OUT" "$SCRATCH/tmp"
export TMPDIR=$SCRATCH/tmp WINEPREFIX WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Runs a Windows program under Wine with its output, carriage returns stripped, in $OUT/$1.
run_wine() {
    local name=$1
    shift
    local status=0
    timeout "$WINE_TIMEOUT" "$WINE" "$@" >"$OUT/$name.raw" 2>"$OUT/$name.err" || status=$?
    tr -d '\r' <"$OUT/$name.raw" >"$OUT/$name"
    return $status
}

# Runs a GoogleTest program under Wine; any failed test, or none passed, fails the check.
run_tests() {
    local what=$1 name=$2
    shift 2
    local status=0 summary
    run_wine "$name" "$@" || status=$?
    if [ $status -eq 0 ]; then
        summary=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$OUT/$name" || true)
        if [ -n "$summary" ]; then
            echo "windows: $what under Wine: $summary"
        else
            fail "$what under Wine passed no tests"
        fi
    else
        fail "$what under Wine (exit $status$([ $status -eq 124 ] && echo ", timed out"))"
        grep -E '^\[  FAILED  \]|Failure|error' "$OUT/$name" | head -40
        tail -5 "$OUT/$name.err"
    fi
}

start=$SECONDS
# Another DLL or module reaches the tests through their environment, and the recorder as its
# argument.
recorder_args=()
if [ -n "${TAVRENIX_WINDOWS_DLL:-}" ]; then
    export TAVRENIX_ABI_PLUGIN=$DLL
    recorder_args=("$DLL")
fi
if [ -n "${TAVRENIX_WINDOWS_VST3:-}" ]; then
    export TAVRENIX_VST3_PLUGIN=$VST3
fi
run_tests "the VST 3 edition's tests" vst3_tests "$VST3_TESTS"

# The binary-interface tests (their fingerprints among them) and the printout, with each form the
# processor has forced in turn: the form the processor chooses first. The kernel lists the avx2
# and avx512 flags only where it saves the wide registers, as the library's own question requires.
FORMS=("")
grep -qw avx2 /proc/cpuinfo && FORMS+=(avx2)
grep -qw avx512f /proc/cpuinfo && grep -qw avx512dq /proc/cpuinfo &&
    grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo && FORMS+=(avx512)
FORMS+=(baseline)
if ! "$LINUX_RECORDER" >"$OUT/linux.txt" 2>"$OUT/linux.err"; then
    fail "the Linux reference recorder: $(head -1 "$OUT/linux.err")"
fi
for form in "${FORMS[@]}"; do
    what=${form:+, $form forced}
    if [ -n "$form" ]; then export TAVRENIX_LANES=$form; else unset TAVRENIX_LANES; fi
    run_tests "the binary-interface tests$what" "abi_tests$form" "$WIN_TESTS"
    grep '^lanes:' "$OUT/abi_tests$form" | sed 's/^/windows:   /'
    if [ ! -s "$OUT/linux.txt" ]; then
        continue
    elif ! run_wine "windows$form.txt" "$WIN_RECORDER" "${recorder_args[@]}"; then
        fail "the Windows reference recorder under Wine$what: $(head -1 "$OUT/windows$form.txt.err")"
    elif cmp -s "$OUT/linux.txt" "$OUT/windows$form.txt"; then
        echo "windows: Windows$what and Linux builds print the same $(wc -l <"$OUT/linux.txt")" \
             "lines ($(wc -c <"$OUT/linux.txt") bytes): cosine table, identity, programs," \
             "parameter values and texts, audio of both paths with both sweeps"
    else
        fail "the Windows build$what differs from the Linux build (< Linux, > Windows):"
        diff "$OUT/linux.txt" "$OUT/windows$form.txt" | head -20
    fi
done
unset TAVRENIX_LANES
echo "windows: Wine runs took $((SECONDS - start)) s"

if [ $failures -ne 0 ]; then
    echo "windows: $failures check(s) failed"
    exit 1
fi
echo "windows: all checks passed"
