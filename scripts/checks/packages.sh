#!/usr/bin/env bash
# The packages as a musician gets them (scripts/package.sh): lintian finds no error in either
# Debian package; the arm64 one holds aarch64 libraries that export only their entry points; the
# amd64 one installs with dpkg, and then, with no LV2_PATH and an empty home, lilv and Ardour's
# scanner find both editions where Debian keeps plug-ins, /usr/bin/tavrenix-render answers and
# renders through both, its manual page opens; removed, it leaves none of its files behind. The
# DLL in the Windows zip goes through the Windows check (windows.sh) under Wine.
#
# The package is removed again however the check ends: a system-wide copy of the LV2 bundle would
# give later checks a second plug-in of the same URI.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

require_packages "${PACKAGE_PACKAGES[@]}" lintian lilv-utils ardour man-db sox unzip wine64

URI=urn:tavrenix:tavrenix
PACKAGES=$TOP/build/packages

failures=0
pass() { echo "packages: ok: $*"; }
fail() {
    echo "packages: FAILED: $*"
    failures=$((failures + 1))
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-packages.XXXXXX")
# A home of its own and no LV2_PATH: only the system's folders may lead a host to the plug-ins.
export HOME=$WORK/home
mkdir -p "$HOME"
unset LV2_PATH
installed=""
cleanup() {
    if [ -n "$installed" ]; then
        dpkg -r tavrenix >/dev/null 2>&1 || echo "packages: FAILED: dpkg -r tavrenix in the clean-up"
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$SECONDS
if ! bash "$TOP/scripts/package.sh"; then
    echo "packages: FAILED: scripts/package.sh"
    exit 1
fi
echo "packages: made in $((SECONDS - start)) s"
version=$(dpkg-deb -f "$PACKAGES"/tavrenix_*_amd64.deb Version)
AMD64=$PACKAGES/tavrenix_${version}_amd64.deb
ARM64=$PACKAGES/tavrenix_${version}_arm64.deb
ZIP=$PACKAGES/tavrenix-${version}-windows-x64.zip
for f in "$AMD64" "$ARM64" "$ZIP"; do
    [ -f "$f" ] || { echo "packages: FAILED: $f is missing"; exit 1; }
done

# ---- lintian: no error; its warnings are shown --------------------------------------------------
for deb in "$AMD64" "$ARM64"; do
    report=$(lintian --fail-on none "$deb" 2>&1 | grep -v '^running with root privileges' || true)
    errors=$(grep -c '^E: ' <<<"$report" || true)
    warnings=$(grep -c '^W: ' <<<"$report" || true)
    if [ "$errors" -eq 0 ]; then
        pass "lintian: $(basename "$deb"): no error, $warnings warnings"
    else
        fail "lintian: $(basename "$deb"): $errors errors"
    fi
    grep -E '^[EW]: ' <<<"$report" | sed 's/^/packages:   /' || true
done

# ---- what each package's libraries are and export ------------------------------------------------
# ARCH, the binutils prefix, the ELF machine readelf names.
for row in "amd64 x86_64-linux-gnu X86-64" "arm64 aarch64-linux-gnu AArch64"; do
    read -r arch prefix machine <<<"$row"
    tree=$WORK/$arch
    dpkg-deb -x "$PACKAGES/tavrenix_${version}_$arch.deb" "$tree"
    for binary in usr/lib/vst/tavrenix.so usr/lib/lv2/tavrenix.lv2/tavrenix.so usr/bin/tavrenix-render; do
        is=$("$prefix-readelf" -h "$tree/$binary" 2>/dev/null | sed -n 's/^ *Machine: *//p' || true)
        [[ "$is" == *"$machine"* ]] || fail "$arch: /$binary is for '$is', not $machine"
    done
    vst=$("$prefix-nm" -D --defined-only "$tree/usr/lib/vst/tavrenix.so" | awk '{print $3}' |
          LC_ALL=C sort | paste -sd' ' || true)
    lv2=$("$prefix-nm" -D --defined-only "$tree/usr/lib/lv2/tavrenix.lv2/tavrenix.so" |
          awk '{print $3}' | paste -sd' ' || true)
    if [ "$vst" = "VSTPluginMain main" ] && [ "$lv2" = lv2_descriptor ]; then
        pass "$arch: $machine binaries; the libraries export VSTPluginMain and main, and lv2_descriptor"
    else
        fail "$arch: the libraries export '$vst' and '$lv2'"
    fi
done

# ---- the amd64 package, installed --------------------------------------------------------------
# What a musician sees once it is in.
installed_checks() {
    local missing=()
    for f in /usr/lib/vst/tavrenix.so /usr/lib/lv2/tavrenix.lv2/{manifest,tavrenix,presets}.ttl \
        /usr/lib/lv2/tavrenix.lv2/tavrenix.so /usr/bin/tavrenix-render \
        /usr/share/man/man1/tavrenix-render.1.gz /usr/share/doc/tavrenix/{copyright,changelog.gz}; do
        [ -f "$f" ] || missing+=("$f")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        pass "the package put down the editions, the renderer, its manual page, copyright and changelog"
    else
        fail "the package did not put down ${missing[*]}"
    fi

    if grep -qxF "$URI" <<<"$(lv2ls 2>/dev/null)"; then
        bundle=$(lv2info "$URI" 2>/dev/null | sed -n 's/^\tBundle: *//p' || true)
        if [ "$bundle" = file:///usr/lib/lv2/tavrenix.lv2/ ]; then
            pass "lv2ls lists $URI, and lv2info finds it in $bundle"
        else
            fail "lv2info finds $URI in '$bundle', not in /usr/lib/lv2/tavrenix.lv2/"
        fi
    else
        fail "lv2ls does not list $URI"
    fi

    status=0
    bash "$TOP/tests/abi/ardour_scan.sh" /usr/lib/vst/tavrenix.so >"$WORK/ardour.log" 2>&1 || status=$?
    case $status in
        0) pass "Ardour's VST scanner finds /usr/lib/vst/tavrenix.so: 1 input, 2 outputs" ;;
        77) echo "packages: skipped: $(tail -n 1 "$WORK/ardour.log")" ;;
        *) fail "Ardour's VST scanner on /usr/lib/vst/tavrenix.so: $(tail -n 1 "$WORK/ardour.log")" ;;
    esac

    # The package's version is the project's, and so are the renderer's and the LV2 edition's.
    answer=$(/usr/bin/tavrenix-render --version 2>&1 || true)
    if [ "$answer" = "tavrenix-render $version" ]; then
        pass "/usr/bin/tavrenix-render --version: $answer"
    else
        fail "/usr/bin/tavrenix-render --version says '$answer', not 'tavrenix-render $version'"
    fi
    IFS=. read -r _ minor micro <<<"$version"
    ttl=/usr/lib/lv2/tavrenix.lv2/tavrenix.ttl
    if grep -q "lv2:minorVersion $minor ;" "$ttl" && grep -q "lv2:microVersion $micro ;" "$ttl"; then
        pass "the LV2 edition has minor version $minor and micro version $micro, as the package $version"
    else
        fail "$ttl gives another version than the package's $version"
    fi

    # Each edition by what a user names it by; the VST edition's accumulating path and the LV2
    # edition play the same samples at the same settings. LABEL|OPTIONS.
    sox -R -n -r 44100 -c 1 -b 32 -e floating-point "$WORK/in.wav" synth 1 pinknoise gain -6 ||
        fail "sox cannot make the input"
    renders=(
        "the VST edition found beside the tool|--path accumulating"
        "the VST edition by its file|--plugin /usr/lib/vst/tavrenix.so --path accumulating"
        "the LV2 edition by its URI|--plugin $URI"
        "the LV2 edition by its bundle|--plugin /usr/lib/lv2/tavrenix.lv2"
    )
    first=""
    for i in "${!renders[@]}"; do
        IFS='|' read -r label options <<<"${renders[i]}"
        out=$WORK/render-$i.wav
        read -r -a args <<<"$options"
        if ! /usr/bin/tavrenix-render "$WORK/in.wav" "$out" "${args[@]}" --quiet >"$WORK/render.log" 2>&1
        then
            fail "/usr/bin/tavrenix-render through $label: $(head -n 1 "$WORK/render.log")"
        elif [ -z "$first" ]; then
            first=$out
            if cmp -s "$WORK/in.wav" "$out"; then
                fail "/usr/bin/tavrenix-render through $label left the sound as it was"
            else
                pass "/usr/bin/tavrenix-render renders through $label"
            fi
        elif cmp -s "$first" "$out"; then
            pass "/usr/bin/tavrenix-render renders through $label, the same samples"
        else
            fail "/usr/bin/tavrenix-render through $label gives other samples than the first render"
        fi
    done

    page=$(MANWIDTH=80 man -P cat tavrenix-render 2>/dev/null || true)
    if grep -q "tavrenix-render - render sound files through a VST or LV2 plug-in" <<<"$page" &&
        grep -q -- "--plugin" <<<"$page"; then
        pass "man tavrenix-render opens $(man -w tavrenix-render) ($(wc -l <<<"$page") lines)"
    else
        fail "man tavrenix-render does not show the manual page: $(head -n 3 <<<"$page")"
    fi
}

if [ "$(id -u)" -ne 0 ]; then
    echo "packages: skipped installing $(basename "$AMD64"): that needs root"
elif dpkg-query -W -f='${Status}' tavrenix 2>/dev/null | grep -q "ok installed"; then
    fail "tavrenix is installed already (dpkg -r tavrenix takes it away); not installing over it"
else
    installed=yes
    if dpkg -i "$AMD64" >"$WORK/dpkg.log" 2>&1; then
        pass "dpkg -i $(basename "$AMD64")"
        installed_checks
    else
        fail "dpkg -i $(basename "$AMD64"): $(tail -n 5 "$WORK/dpkg.log")"
    fi
    dpkg -L tavrenix >"$WORK/files" 2>/dev/null || true
    if dpkg -r tavrenix >"$WORK/dpkg.log" 2>&1; then
        installed=""
        left=()
        while read -r path; do
            [ -e "$path" ] || continue
            # A folder stays while another package keeps something in it (/usr/lib/vst, ...).
            if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
            left+=("$path")
        done <"$WORK/files"
        if [ ${#left[@]} -eq 0 ]; then
            pass "dpkg -r removed all $(grep -c . "$WORK/files") paths it had put down or shares"
        else
            fail "dpkg -r left ${left[*]}"
        fi
    else
        fail "dpkg -r tavrenix: $(tail -n 5 "$WORK/dpkg.log")"
    fi
fi

# ---- the Windows zip -----------------------------------------------------------------------------
unzip -q "$ZIP" -d "$WORK/zip" || fail "unzip $(basename "$ZIP")"
top=$WORK/zip/$(basename "$ZIP" .zip)
listed=$(cd "$top" 2>/dev/null && ls | paste -sd' ')
if [ "$listed" = "LICENSE.txt README.txt tavrenix.dll" ]; then
    pass "$(basename "$ZIP") holds $(basename "$top")/ with $listed"
else
    fail "$(basename "$ZIP") holds '$listed' in $(basename "$top")/"
fi
if [ -f "$top/tavrenix.dll" ]; then
    if TAVRENIX_WINDOWS_DLL=$top/tavrenix.dll bash "$TOP/scripts/checks/windows.sh" >"$WORK/windows.log" 2>&1; then
        sed 's/^windows: /packages: the zipped DLL: /' "$WORK/windows.log" | grep -v 'building\|built in'
    else
        sed 's/^/packages:   /' "$WORK/windows.log"
        fail "the Windows check on the zipped DLL"
    fi
fi

echo "packages: took $((SECONDS - start)) s"
if [ $failures -ne 0 ]; then
    echo "packages: $failures check(s) failed"
    exit 1
fi
echo "packages: all checks passed"
