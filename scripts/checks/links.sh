#!/usr/bin/env bash
# Every relative link in README.md and docs/ leads to a file or folder of the tree, and every
# #fragment to a heading of the Markdown file it names, as GitHub makes its anchors (links.py
# beside this says how). One line per broken link, then a count; fails on any broken link.
#
# The check first runs on a small tree of its own whose broken links are known, so that a check
# that stopped seeing links (and so passed everything) fails too.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
require_packages python3

CHECK=$TOP/scripts/checks/links.py

known=$(mktemp -d "${TMPDIR:-/tmp}/tavrenix-links.XXXXXX")
trap 'rm -rf "$known"' EXIT
mkdir -p "$known/docs" "$known/src"
touch "$known/src/a.cpp"
printf '# A b_c\n\n## Forcing a form: `TAVRENIX_LANES`\n\n## Twice\n\n## Twice\n' >"$known/docs/x.md"
# Each case: a link, and what the check says of it (ok, or the start of its reason).
CASES=(
    "docs/x.md|ok"
    "docs/x.md#a-b_c|ok"
    "docs/x.md#forcing-a-form-tavrenix_lanes|ok"
    "docs/x.md#twice-1|ok"
    "#fine|ok"
    "src/|ok"
    "src/a.cpp#L10|ok"
    "https://example.com/gone#nothing|ok"
    "docs/gone.md|no file or folder"
    "docs/x.md#nothing|no heading"
    "docs/x.md#twice-2|no heading"
    "#gone|no heading"
    "src/#x|a folder has no headings"
    "src/a.cpp#main|#main in a file that is not Markdown"
    "../outside.md|leads outside the tree"
)
{
    echo "# Fine"
    for c in "${CASES[@]}"; do echo "[case](${c%%|*})"; done
    printf '`[in code](gone.md)`\n\n```\n[fenced](gone.md)\n```\n'
} >"$known/README.md"
said=$(python3 "$CHECK" "$known" README.md docs/x.md || true)
faults=0
for c in "${CASES[@]}"; do
    link=${c%%|*} want=${c#*|}
    got=$(grep -F "links: README.md:" <<<"$said" | grep -F ": $link: " | sed 's/^[^ ]* [^ ]* [^ ]* //' || true)
    [ "$want" = ok ] && [ -z "$got" ] && continue
    [ "$want" != ok ] && [ "${got#"$want"}" != "$got" ] && continue
    echo "links: the check itself is wrong about $link: wanted '$want', it said '${got:-ok}'"
    faults=$((faults + 1))
done
if ! grep -q "^links: $((${#CASES[@]})) links in 2 files," <<<"$said"; then
    echo "links: the check itself is wrong: it counted $(tail -n 1 <<<"$said")"
    faults=$((faults + 1))
fi
[ $faults -eq 0 ] || exit 1

files=(README.md)
for f in docs/*.md; do [ -e "$f" ] && files+=("$f"); done
python3 "$CHECK" "$TOP" "${files[@]}"
