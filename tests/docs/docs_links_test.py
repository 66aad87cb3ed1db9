#!/usr/bin/env python3
"""Every relative link of the README and its guides (docs/*.md) leads
somewhere: the file or folder it names exists within the repository, and
its #anchor is the anchor of a heading in the Markdown file it points at,
as GitHub makes them (the heading's text in lower case, its punctuation
and symbols dropped, each space a hyphen; a repeated heading gets -1, -2,
...). Links in code (fenced blocks, `spans`) and to other sites are not
links to check.

Before the real files, the checker runs on its cases: the anchors of a
table of headings, and a small tree of files whose dead links it must
find, all of them and nothing else.

    docs_links_test.py --root SOURCE_DIR --scratch DIR
"""

import argparse
import os
import re
import shutil
import sys
import unicodedata
import urllib.parse

# A heading line and its anchor, as GitHub shows them.
SLUG_CASES = [
    ("## `s1dpack screen`", "s1dpack-screen"),
    ("## `s1dpack screen`: a whole screen for the controller", "s1dpack-screen-a-whole-screen-for-the-controller"),
    ("## Text layers and `font --cgram`", "text-layers-and-font---cgram"),  # space, --, space: three
    ("## The start-up, in Epson's order", "the-start-up-in-epsons-order"),
    ("## The driver: `examples/screen/`", "the-driver-examplesscreen"),
    ("### Every picture in", "every-picture-in"),
    ("# 16 × 24 cells", "16--24-cells"),  # × is a symbol: dropped, its two spaces stay
    ("## Größe und Maße", "größe-und-maße"),  # letters of any script stay, lower case
    ("## snake_case and (brackets)", "snake_case-and-brackets"),  # _ stays, ( ) go
    ("## **Bold**, _emphasis_ and a [link](x.md)", "bold-emphasis-and-a-link"),
    ("## A closed heading ##", "a-closed-heading"),
    ("##   Spaces around   ", "spaces-around"),
]

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$|^ {0,3}(#{1,6})[ \t]*$")
# ](target) or ](target "title"), the end of an inline link or picture.
INLINE_TARGET = re.compile(r"\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_TARGET = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\"[^\"]*\")?\s*$", re.M)
OTHER_SITE = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def heading_text(text):
    """The text GitHub shows of a heading's Markdown: a link or picture as
    its text, emphasis without its marks (the rest of the punctuation goes
    in the slug anyway)."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return re.sub(r"(?<![\w])_(.+?)_(?![\w])", r"\1", text)


def slug(text):
    """GitHub's anchor of a heading's text."""
    kept = "".join(c for c in heading_text(text).strip().lower()
                   if c in " -" or unicodedata.category(c)[0] in "LMN" or unicodedata.category(c) == "Pc")
    return kept.replace(" ", "-")


def prose(path):
    """The lines of a Markdown file outside its fenced code blocks."""
    lines = []
    fence = None
    with open(path, encoding="utf-8") as text:
        for line in text:
            opened = FENCE.match(line)
            if fence is None and opened:
                fence = opened.group(1)
            elif fence is not None and line.strip().startswith(fence):
                fence = None
            elif fence is None:
                lines.append(line)
    return lines


def anchors(path):
    """The anchors of the headings of a Markdown file."""
    found = set()
    seen = {}
    for line in prose(path):
        heading = HEADING.match(line.rstrip("\n"))
        if not heading:
            continue
        base = slug(heading.group(2) or "")
        count = seen.get(base, 0)
        seen[base] = count + 1
        found.add(base if count == 0 else "%s-%d" % (base, count))
    return found


def targets(path):
    """The targets of the links and pictures of a Markdown file, in order,
    code spans left out."""
    text = "".join(prose(path))
    text = re.sub(r"(`+)(.+?)\1", "code", text, flags=re.S)
    return INLINE_TARGET.findall(text) + REFERENCE_TARGET.findall(text)


def dead_links(root, files):
    """(file, target, why) of each link of `files` (paths relative to
    `root`) that leads nowhere."""
    root = os.path.realpath(root)
    dead = []
    cache = {}
    for name in files:
        path = os.path.join(root, name)
        for target in targets(path):
            if not target or OTHER_SITE.match(target):
                continue
            file_part, _, anchor = target.partition("#")
            file_part = urllib.parse.unquote(file_part)
            aim = os.path.realpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if os.path.commonpath([root, aim]) != root:
                dead.append((name, target, "outside the repository"))
            elif not os.path.exists(aim):
                dead.append((name, target, "no such file"))
            elif anchor and not aim.endswith(".md"):
                dead.append((name, target, "an anchor into a file that is no Markdown"))
            elif anchor:
                if aim not in cache:
                    cache[aim] = anchors(aim)
                if urllib.parse.unquote(anchor) not in cache[aim]:
                    dead.append((name, target, "no heading of that anchor"))
    return dead


def guides(root):
    docs = os.path.join(root, "docs")
    return ["README.md"] + sorted(os.path.join("docs", name) for name in os.listdir(docs) if name.endswith(".md"))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def fixture_failures(scratch):
    """What the checker gets wrong on a small tree whose dead links are
    known."""
    tree = os.path.join(scratch, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    write(os.path.join(tree, "README.md"), "\n".join([
        "# Title",
        "[good](docs/a.md#s1dpack-screen) and [the same file](#title), ![a picture](docs/pic.png)",
        "[the second Notes](docs/a.md#notes-1), [a folder](docs/), [a site](https://example.org/x.md#y)",
        "[dead file](docs/missing.md) and [dead anchor](docs/a.md#nowhere)",
        "[a third Notes](docs/a.md#notes-2) and [a line of C](docs/a.md#include-stdioh)",
        "[out of the tree](../outside.md) and [an anchor in a picture](docs/pic.png#top)",
        "`[in a code span](docs/code-span.md)`",
        "```sh",
        "[in a fenced block](docs/fenced.md)",
        "```",
        "[a reference]: docs/referenced.md",
        ""]))
    write(os.path.join(tree, "docs", "a.md"), "\n".join([
        "# A", "[back](../README.md#title)", "## `s1dpack screen`", "## Notes", "## Notes",
        "```c", "#include <stdio.h>", "```", ""]))
    write(os.path.join(tree, "docs", "pic.png"), "")
    write(os.path.join(scratch, "outside.md"), "# Outside\n")
    expected = {
        ("README.md", "docs/missing.md", "no such file"),
        ("README.md", "docs/a.md#nowhere", "no heading of that anchor"),
        ("README.md", "docs/a.md#notes-2", "no heading of that anchor"),
        ("README.md", "docs/a.md#include-stdioh", "no heading of that anchor"),
        ("README.md", "../outside.md", "outside the repository"),
        ("README.md", "docs/pic.png#top", "an anchor into a file that is no Markdown"),
        ("README.md", "docs/referenced.md", "no such file"),
    }
    found = set(dead_links(tree, guides(tree)))
    return ["fixture: not found: %s -> %s (%s)" % item for item in sorted(expected - found)] + \
           ["fixture: found but alive: %s -> %s (%s)" % item for item in sorted(found - expected)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    os.makedirs(args.scratch, exist_ok=True)

    failures = ["slug: %s gives %s, not %s" % (line, slug(HEADING.match(line).group(2)), want)
                for line, want in SLUG_CASES if slug(HEADING.match(line).group(2)) != want]
    failures += fixture_failures(args.scratch)
    files = guides(args.root)
    links = sum(len(targets(os.path.join(args.root, name))) for name in files)
    failures += ["%s: %s: %s" % item for item in dead_links(args.root, files)]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d links in %d files, %d failed" % (links, len(files), len(failures)))
    return 1 if failures or links == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
