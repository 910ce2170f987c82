#!/usr/bin/env python3
"""Writes vekra-err's --help text and its plain-text manual from its manual page.

  generate_manual.py [--check]

vekra-err.1 beside this script is the one source: usage.inc (the text of
--help: the synopsis, the options and the exit status, as a C++ string) and
vekra-err.txt (the whole page as plain text, for the Windows archives, where
there is no man) are generated from it and committed, so that a build needs
no Python; --check compares instead of writing and fails when either differs
from what the page gives.

The page keeps to a few requests: .TH, .SH, .PP, .TP, .br, .nf and .fi, and
the escapes \\- and \\e.
"""
import argparse
import os
import re
import sys
import textwrap

from generated_file import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "vekra-err.1")
USAGE = os.path.join(HERE, "usage.inc")
TEXT = os.path.join(HERE, "vekra-err.txt")
WIDTH = 78
TAG_COLUMN = 17


def unescape(text):
    # The page is ASCII: other characters are written \[uXXXX], as groff reads them.
    text = re.sub(r"\\\[u([0-9A-F]{4,6})\]", lambda m: chr(int(m.group(1), 16)), text)
    return text.replace("\\-", "-").replace("\\e", "\\")


def read_page(path):
    """[(section title, [block])]; a block is ("text", words), ("lines", [line])
    or ("tagged", tag, words)."""
    sections = []
    blocks = None
    filled = True
    pending_tag = False
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in lines:
        request, _, rest = line.partition(" ") if line.startswith(".") else ("", "", line)
        if request == ".TH":
            continue
        if request == ".SH":
            blocks = []
            sections.append((unescape(rest.strip('"')), blocks))
        elif request == ".PP":
            blocks.append(("text", []))
        elif request == ".TP":
            pending_tag = True
        elif request == ".br":
            blocks.append(("lines", []))
        elif request == ".nf":
            filled = False
            blocks.append(("lines", []))
        elif request == ".fi":
            filled = True
            blocks.append(("text", []))
        elif request:
            sys.exit(f"generate_manual: {path} uses {request}, which this script does not render")
        elif pending_tag:
            blocks.append(("tagged", unescape(line), []))
            pending_tag = False
        elif not filled:
            blocks[-1][1].append(unescape(line))
        else:
            if not blocks or blocks[-1][0] not in ("text", "tagged"):
                blocks.append(("text", []))
            blocks[-1][-1].extend(unescape(line).split())
    return sections


def wrap(words, indent, first=None):
    return textwrap.wrap(" ".join(words), WIDTH, initial_indent=first or " " * indent,
                         subsequent_indent=" " * indent, break_on_hyphens=False, break_long_words=False)


def render_blocks(blocks, indent):
    out = []
    for block in blocks:
        if block[0] == "tagged":
            tag = " " * indent + block[1]
            if len(tag) < TAG_COLUMN - 1:
                out += wrap(block[2], TAG_COLUMN, tag.ljust(TAG_COLUMN))
            else:
                out += [tag] + wrap(block[2], TAG_COLUMN)
        elif block[0] == "lines":
            out += [" " * indent + line for line in block[1]]
        elif block[1]:
            if out and not out[-1].startswith(" " * indent + " ") and out[-1] != "":
                out.append("")
            out += wrap(block[1], indent)
    return out


def sections_by_title(sections):
    return {title: blocks for title, blocks in sections}


def synopsis_lines(blocks):
    lines = []
    for block in blocks:
        if block[0] == "text" and block[1]:
            lines.append(" ".join(block[1]))
        elif block[0] == "lines":
            lines += block[1]
    return lines


def render_usage(sections):
    by_title = sections_by_title(sections)
    synopsis = synopsis_lines(by_title["SYNOPSIS"])
    out = ["Usage: " + synopsis[0]] + ["       " + line for line in synopsis[1:]]
    first = next(block for block in by_title["DESCRIPTION"] if block[0] == "text" and block[1])
    out += [""] + wrap(first[1], 0) + [""]
    out += render_blocks(by_title["OPTIONS"], 2)
    status = [word for block in by_title["EXIT STATUS"] for word in block[-1]]
    out += [""] + wrap(["Exit", "status:"] + status, 0)
    out += ["", "The manual page, vekra-err(1), says more: the input forms, the scan, examples."]
    return "\n".join(out) + "\n"


def render_text(sections):
    out = ["VEKRA-ERR(1)", ""]
    for title, blocks in sections:
        if title == "SYNOPSIS":
            body = ["  " + line for line in synopsis_lines(blocks)]
        else:
            body = render_blocks(blocks, 2)
        out += [title] + body + [""]
    return "\n".join(out)


def as_cpp_string(text):
    lines = ["// Generated from vekra-err.1 by tools/err/generate_manual.py; do not edit."]
    for line in text.splitlines(keepends=True):
        escaped = line.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
        lines.append(f'"{escaped}"')
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail when usage.inc or vekra-err.txt differs from what vekra-err.1 gives")
    args = parser.parse_args()
    sections = read_page(PAGE)
    outputs = {USAGE: as_cpp_string(render_usage(sections)), TEXT: render_text(sections)}
    current = [write_or_check(path, text, PAGE, "generate_manual", args.check) for path, text in outputs.items()]
    if not all(current):
        sys.exit(1)

if __name__ == "__main__":
    main()
