#!/usr/bin/env python3
"""Every relative link of the given Markdown files leads somewhere: to a file or folder of the tree,
and, with a #fragment, to a heading of the Markdown file it names (its anchor as GitHub makes it).
Links to other sites (any scheme: https:, mailto:...) are not followed. Prints one line per broken
link, `links: FILE: LINK: why`, then a count; exits 1 when any link is broken.

Usage: links.py TOP FILE...   (FILE relative to TOP, the top of the tree)
"""
import os
import re
import sys
from urllib.parse import unquote

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
# [text](target "title") or ![alt](<target>); the text may run over a line end.
INLINE = re.compile(r"!?\[[^\]]*\]\(\s*(<[^>\n]*>|[^)\s]+)(?:\s+\"[^\"]*\")?\s*\)")
# [label]: target, a reference's definition ([^1]: is a footnote, no link).
REFERENCE = re.compile(r"^ {0,3}\[[^\]^][^\]]*\]:\s*(<[^>\n]*>|\S+)", re.M)
ATX = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)\s*$")
HTML_ANCHOR = re.compile(r"<a\s[^>]*(?:name|id)=\"([^\"]+)\"", re.I)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
LINE_ANCHOR = re.compile(r"^L\d+(-L\d+)?$")


def prose(text):
    """The file with fenced code blocks blanked, line for line, so that offsets keep their lines."""
    out, fence = [], None
    for line in text.split("\n"):
        m = FENCE.match(line)
        if fence is None and m:
            fence = m.group(1)[0] * len(m.group(1))
            out.append("")
        elif fence is not None:
            if m and m.group(1).startswith(fence) and line.strip() == m.group(1):
                fence = None
            out.append("")
        else:
            out.append(line)
    return out


def slug(heading):
    """GitHub's anchor of a heading: its text lower-cased, punctuation but hyphens and underscores
    dropped, each space a hyphen."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text stays
    text = text.replace("`", "").replace("*", "")
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    return "".join(c for c in text if c.isalnum() or c in " -_").replace(" ", "-")


ANCHORS = {}


def anchors(path):
    """The anchors of a Markdown file's headings (a repeated heading's with -1, -2...) and of its
    HTML anchors."""
    if path not in ANCHORS:
        with open(path, encoding="utf-8") as f:
            lines = prose(f.read())
        found, seen = set(), {}
        for i, line in enumerate(lines):
            m = ATX.match(line)
            text = m.group(2) if m else None
            if not m and i > 0 and lines[i - 1].strip() and SETEXT.match(line):
                # A line of = or - under a line of a paragraph (not a list item, a table row or
                # a heading of its own) makes that line a heading.
                if not re.match(r"^ {0,3}([-*+|]|\d+\.\s|#)", lines[i - 1]):
                    text = lines[i - 1].strip()
            if text is not None:
                base = slug(text)
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else f"{base}-{n}")
            found.update(HTML_ANCHOR.findall(line))
        ANCHORS[path] = found
    return ANCHORS[path]


def problem(top, source, link):
    """Why a link of source (a path under top) leads nowhere, or None."""
    if SCHEME.match(link) or link.startswith("//"):
        return None
    target, _, fragment = link.partition("#")
    target, fragment = unquote(target), unquote(fragment)
    if target == "":
        path = os.path.join(top, source)
    elif target.startswith("/"):
        path = os.path.join(top, target.lstrip("/"))
    else:
        path = os.path.join(top, os.path.dirname(source), target)
    path = os.path.normpath(path)
    if os.path.relpath(path, top).startswith(".."):
        return "leads outside the tree"
    if not os.path.exists(path):
        return f"no file or folder {os.path.relpath(path, top)}"
    if not fragment:
        return None
    if os.path.isdir(path):
        return "a folder has no headings for #" + fragment
    if not path.endswith(".md"):
        return None if LINE_ANCHOR.match(fragment) else "#" + fragment + " in a file that is not Markdown"
    if fragment not in anchors(path):
        return f"no heading #{fragment} in {os.path.relpath(path, top)}"
    return None


def main():
    top, files = sys.argv[1], sys.argv[2:]
    checked = broken = 0
    for source in files:
        with open(os.path.join(top, source), encoding="utf-8") as f:
            lines = prose(f.read())
        text = "\n".join(lines)
        # Code spans turn into as many x's, line ends kept, so that a link in code is none.
        text = CODE_SPAN.sub(lambda m: re.sub(r"[^\n]", "x", m.group(0)), text)
        found = list(INLINE.finditer(text)) + list(REFERENCE.finditer(text))
        for m in sorted(found, key=lambda m: m.start()):
            link = m.group(1).strip("<>")
            checked += 1
            why = problem(top, source, link)
            if why:
                broken += 1
                line = text.count("\n", 0, m.start()) + 1
                print(f"links: {source}:{line}: {link}: {why}")
    print(f"links: {checked} links in {len(files)} files, {broken} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
