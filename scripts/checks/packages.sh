#!/usr/bin/env bash
# The packages as a musician gets them (scripts/package.sh): lintian finds no error in either
# Debian package; the arm64 one holds aarch64 libraries that export only their entry points; each
# names the libraries its binaries link in Depends, and this machine has what the amd64 one asks
# for. The amd64 package's files, unpacked into a scratch folder: lilv finds the LV2 edition there
# along LV2_PATH, Ardour's scanners the VST and VST 3 editions, the renderer all three from its own
# folder alone, renders through each, and its manual page opens. None of that touches the system's folders, so
# a Tavrenix a user has installed is left as it is and plays no part.
#
# Under CI=true (or TAVRENIX_INSTALL_PACKAGE=1), as root and with no tavrenix installed, the same
# checks run on the package installed with dpkg, where hosts find it with no LV2_PATH and an empty
# home; removed, it must leave none of its files behind. It is removed again however the check
# ends: a system-wide copy of the LV2 bundle would give later checks a second plug-in of the same
# URI. The DLL and the VST 3 module in the Windows zip go through the Windows check (windows.sh)
# under Wine.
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
# A home of its own and none of the caller's LV2_PATH: only the folders a check names, or the
# system's when the package is installed, may lead a host to the plug-ins.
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
# ARCH, the binutils prefix, the ELF machine readelf names, the VST 3 bundle's folder for it.
for row in "amd64 x86_64-linux-gnu X86-64 x86_64-linux" "arm64 aarch64-linux-gnu AArch64 aarch64-linux"; do
    read -r arch prefix machine folder <<<"$row"
    tree=$WORK/$arch
    dpkg-deb -x "$PACKAGES/tavrenix_${version}_$arch.deb" "$tree"
    vst3=usr/lib/vst3/tavrenix.vst3/Contents/$folder/tavrenix.so
    for binary in usr/lib/vst/tavrenix.so usr/lib/lv2/tavrenix.lv2/tavrenix.so "$vst3" usr/bin/tavrenix-render; do
        is=$("$prefix-readelf" -h "$tree/$binary" 2>/dev/null | sed -n 's/^ *Machine: *//p' || true)
        [[ "$is" == *"$machine"* ]] || fail "$arch: /$binary is for '$is', not $machine"
    done
    vst=$("$prefix-nm" -D --defined-only "$tree/usr/lib/vst/tavrenix.so" | awk '{print $3}' |
          LC_ALL=C sort | paste -sd' ' || true)
    lv2=$("$prefix-nm" -D --defined-only "$tree/usr/lib/lv2/tavrenix.lv2/tavrenix.so" |
          awk '{print $3}' | paste -sd' ' || true)
    module=$("$prefix-nm" -D --defined-only "$tree/$vst3" 2>/dev/null | awk '{print $3}' |
             LC_ALL=C sort | paste -sd' ' || true)
    if [ "$vst" = "VSTPluginMain main" ] && [ "$lv2" = lv2_descriptor ] &&
        [ "$module" = "GetPluginFactory ModuleEntry ModuleExit" ]; then
        pass "$arch: $machine binaries; the libraries export VSTPluginMain and main," \
             "lv2_descriptor, and GetPluginFactory, ModuleEntry and ModuleExit"
    else
        fail "$arch: the libraries export '$vst', '$lv2' and '$module'"
    fi
done

# ---- Depends: what the binaries link, and met here -----------------------------------------------
# The libraries the shipped binaries link come from these packages; each package must name them.
for arch in amd64 arm64; do
    depends=$(dpkg-deb -f "$PACKAGES/tavrenix_${version}_$arch.deb" Depends)
    names=$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | tr -d ' ')  # one a line
    named=()
    for library in libc6 libstdc++6 libgcc-s1 libsndfile1 liblilv-0-0; do
        grep -qxF "$library" <<<"$names" || named+=("$library")
    done
    if [ ${#named[@]} -eq 0 ]; then
        pass "$arch: Depends names what the binaries link: $depends"
    else
        fail "$arch: Depends does not name ${named[*]}: '$depends'"
    fi
done
# What dpkg would ask of this machine before it installs the amd64 package, without installing it.
unmet=()
IFS=',' read -r -a wanted <<<"$(dpkg-deb -f "$AMD64" Depends)"
for want in "${wanted[@]}"; do
    read -r name op wanted_version <<<"$(tr -d '()' <<<"$want")"
    have=$(dpkg-query -W -f='${Version}' "$name:amd64" 2>/dev/null ||
           dpkg-query -W -f='${Version}' "$name" 2>/dev/null || true)
    if [ -z "$have" ] ||
        { [ -n "${op:-}" ] && ! dpkg --compare-versions "$have" "$op" "$wanted_version"; }; then
        unmet+=("$name ${op:-} ${wanted_version:-} (here: ${have:-none})")
    fi
done
if [ ${#unmet[@]} -eq 0 ]; then
    pass "amd64: this machine has what Depends asks for (${#wanted[@]} packages)"
else
    fail "amd64: Depends unmet here: ${unmet[*]}"
fi

# ---- the amd64 package where hosts and the renderer find it --------------------------------------
# edition_checks ROOT PLACE: what a musician sees of the package's files under ROOT ("" for the
# system's own folders, where dpkg puts them), described as PLACE. Under a scratch ROOT, hosts
# find the bundle along LV2_PATH, and the renderer finds both editions from its own folder alone:
# its LV2_PATH holds no plug-in, as a system with nothing installed has none.
edition_checks() {
    local root=$1 place=$2
    local render=$root/usr/bin/tavrenix-render vst=$root/usr/lib/vst/tavrenix.so
    local bundle=$root/usr/lib/lv2/tavrenix.lv2 host_path=() tool_path=()
    local vst3=$root/usr/lib/vst3/tavrenix.vst3
    if [ -n "$root" ]; then
        host_path=(env "LV2_PATH=$root/usr/lib/lv2")
        mkdir -p "$WORK/no-plugins"
        tool_path=(env "LV2_PATH=$WORK/no-plugins")
    fi

    local missing=() f
    for f in "$vst" "$bundle"/{manifest,tavrenix,presets}.ttl "$bundle/tavrenix.so" "$render" \
        "$vst3"/Contents/{x86_64-linux/tavrenix.so,Resources/moduleinfo.json} \
        "$root"/usr/share/man/man1/tavrenix-render.1.gz \
        "$root"/usr/share/doc/tavrenix/{copyright,changelog.gz}; do
        [ -f "$f" ] || missing+=("$f")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        pass "$place: the editions, the renderer, its manual page, copyright and changelog"
    else
        fail "$place: no ${missing[*]}"
    fi

    if grep -qxF "$URI" <<<"$("${host_path[@]}" lv2ls 2>/dev/null)"; then
        local found
        found=$("${host_path[@]}" lv2info "$URI" 2>/dev/null | sed -n 's/^\tBundle: *//p' || true)
        if [ "$found" = "file://$bundle/" ]; then
            pass "$place: lv2ls lists $URI, and lv2info finds it in $found"
        else
            fail "$place: lv2info finds $URI in '$found', not in $bundle/"
        fi
    else
        fail "$place: lv2ls does not list $URI"
    fi

    local status=0
    bash "$TOP/tests/abi/ardour_scan.sh" "$vst" >"$WORK/ardour.log" 2>&1 || status=$?
    case $status in
        0) pass "$place: Ardour's VST scanner finds $vst: 1 input, 2 outputs" ;;
        77) echo "packages: skipped: $(tail -n 1 "$WORK/ardour.log")" ;;
        *) fail "$place: Ardour's VST scanner on $vst: $(tail -n 1 "$WORK/ardour.log")" ;;
    esac
    status=0
    bash "$TOP/scripts/checks/vst3-ardour.sh" "$vst3" >"$WORK/ardour3.log" 2>&1 || status=$?
    case $status in
        0) pass "$place: Ardour's VST 3 scanner finds $vst3: 1 input, 2 outputs" ;;
        77) echo "packages: skipped: $(tail -n 1 "$WORK/ardour3.log")" ;;
        *) fail "$place: Ardour's VST 3 scanner on $vst3: $(grep FAILED "$WORK/ardour3.log" | head -n 1)" ;;
    esac

    # The package's version is the project's, and so are the renderer's and the LV2 edition's.
    local answer
    answer=$("$render" --version 2>&1 || true)
    if [ "$answer" = "tavrenix-render $version" ]; then
        pass "$place: $render --version: $answer"
    else
        fail "$place: $render --version says '$answer', not 'tavrenix-render $version'"
    fi
    local minor micro
    IFS=. read -r _ minor micro <<<"$version"
    if grep -q "lv2:minorVersion $minor ;" "$bundle/tavrenix.ttl" &&
        grep -q "lv2:microVersion $micro ;" "$bundle/tavrenix.ttl"; then
        pass "$place: the LV2 edition has minor version $minor and micro version $micro"
    else
        fail "$place: $bundle/tavrenix.ttl gives another version than the package's $version"
    fi
    local listed
    listed=$("${tool_path[@]}" "$render" --list --json --plugin "$URI" 2>&1 |
             sed -n 's/^ *"bundle": "\(.*\)",$/\1/p' || true)
    if [ "$listed" = "$bundle/" ]; then
        pass "$place: the renderer finds $URI in $listed"
    else
        fail "$place: the renderer finds $URI in '$listed', not in $bundle/"
    fi

    # Each edition by what a user names it by; the VST edition's accumulating path and the LV2
    # and VST 3 editions play the same samples at the same settings at 44.1 kHz. LABEL|OPTIONS.
    local renders=(
        "the VST edition found from the tool|--path accumulating"
        "the VST edition by its file|--plugin $vst --path accumulating"
        "the LV2 edition by its URI|--plugin $URI"
        "the LV2 edition by its bundle|--plugin $bundle"
        "the VST 3 edition by its bundle|--plugin $vst3"
        "the VST 3 edition by its name|--plugin tavrenix.vst3"
    )
    local first="" i label options out args
    for i in "${!renders[@]}"; do
        IFS='|' read -r label options <<<"${renders[i]}"
        out=$WORK/render-$i.wav
        read -r -a args <<<"$options"
        if ! "${tool_path[@]}" "$render" "$WORK/in.wav" "$out" "${args[@]}" --quiet --overwrite \
            >"$WORK/render.log" 2>&1; then
            fail "$place: the renderer through $label: $(head -n 1 "$WORK/render.log")"
        elif [ -z "$first" ]; then
            first=$out
            if cmp -s "$WORK/in.wav" "$out"; then
                fail "$place: the renderer through $label left the sound as it was"
            else
                pass "$place: the renderer renders through $label"
            fi
        elif cmp -s "$first" "$out"; then
            pass "$place: the renderer renders through $label, the same samples"
        else
            fail "$place: the renderer through $label gives other samples than the first render"
        fi
    done

    # The manual page: the one in the tree by its file, the installed one by its name.
    local page
    local manual=(tavrenix-render)
    [ -z "$root" ] || manual=(-l "$root/usr/share/man/man1/tavrenix-render.1.gz")
    page=$(MANWIDTH=80 man -P cat "${manual[@]}" 2>&1 || true)
    local absent=() want
    for want in "tavrenix-render - render sound files through a VST, LV2 or VST 3" "--plugin" \
        "../lib/vst/tavrenix.so" "/usr/lib/vst/tavrenix.so" "EXIT STATUS" "EXAMPLES"; do
        grep -qF -- "$want" <<<"$(tr -s ' \n' ' ' <<<"$page")" || absent+=("'$want'")
    done
    if [ ${#absent[@]} -eq 0 ]; then
        pass "$place: the manual page opens ($(wc -l <<<"$page") lines), EXIT STATUS and EXAMPLES in it"
    else
        fail "$place: the manual page lacks ${absent[*]}: $(head -n 3 <<<"$page")"
    fi
}

sox -R -n -r 44100 -c 1 -b 32 -e floating-point "$WORK/in.wav" synth 1 pinknoise gain -6 ||
    fail "sox cannot make the input"
edition_checks "$WORK/amd64" "unpacked"

# The package installed with dpkg and removed again: only where nothing is in the way and nobody
# minds a package coming and going, which is CI's machine (or one whose user asks for it).
existing=$(dpkg-query -W -f='${Status} ${Version}' tavrenix 2>/dev/null | grep "ok installed" ||
           true)
if [ "${CI:-}" != true ] && [ "${TAVRENIX_INSTALL_PACKAGE:-}" != 1 ]; then
    echo "packages: skipped installing $(basename "$AMD64") with dpkg: only under CI=true (or" \
         "TAVRENIX_INSTALL_PACKAGE=1), as it comes and goes system-wide"
elif [ "$(id -u)" -ne 0 ]; then
    echo "packages: skipped installing $(basename "$AMD64") with dpkg: that needs root"
elif [ -n "$existing" ]; then
    echo "packages: skipped installing $(basename "$AMD64") with dpkg: tavrenix ${existing##* }" \
         "is installed on this machine, and this check leaves it alone"
else
    installed=yes
    if dpkg -i "$AMD64" >"$WORK/dpkg.log" 2>&1; then
        pass "dpkg -i $(basename "$AMD64")"
        edition_checks "" "installed"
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
if [ "$listed" = "LICENSE.txt README.txt tavrenix.dll tavrenix.vst3" ]; then
    pass "$(basename "$ZIP") holds $(basename "$top")/ with $listed"
else
    fail "$(basename "$ZIP") holds '$listed' in $(basename "$top")/"
fi
zipped_vst3=$top/tavrenix.vst3/Contents/x86_64-win/tavrenix.vst3
if [ -f "$top/tavrenix.vst3/Contents/Resources/moduleinfo.json" ] && [ -f "$zipped_vst3" ]; then
    pass "the zip's tavrenix.vst3/ holds the Windows module and moduleinfo.json"
else
    fail "the zip's tavrenix.vst3/ lacks Contents/x86_64-win/tavrenix.vst3 or moduleinfo.json"
fi
if [ -f "$top/tavrenix.dll" ] && [ -f "$zipped_vst3" ]; then
    if TAVRENIX_WINDOWS_DLL=$top/tavrenix.dll TAVRENIX_WINDOWS_VST3=$zipped_vst3 \
        bash "$TOP/scripts/checks/windows.sh" >"$WORK/windows.log" 2>&1; then
        sed 's/^windows: /packages: the zipped editions: /' "$WORK/windows.log" |
            grep -v 'building\|built in'
    else
        sed 's/^/packages:   /' "$WORK/windows.log"
        fail "the Windows check on the zipped editions"
    fi
fi

echo "packages: took $((SECONDS - start)) s"
if [ $failures -ne 0 ]; then
    echo "packages: $failures check(s) failed"
    exit 1
fi
echo "packages: all checks passed"
