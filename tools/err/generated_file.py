"""Writes a committed generated file, or checks that it is current.

A generator renders the whole text; write_or_check writes it, or with check
compares it with the committed file, leaving out the lines that only say
where the input came from (a package's version may differ between machines).
"""
import sys


def write_or_check(path, text, source, generator, check, provenance=None):
    def kept(lines):
        return [line for line in lines.splitlines() if not (provenance and line.startswith(provenance))]

    if not check:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"{path}: from {source}")
        return True
    try:
        with open(path, encoding="utf-8") as f:
            current = f.read()
    except OSError as error:
        print(f"{generator}: {error}", file=sys.stderr)
        return False
    if kept(current) != kept(text):
        print(f"{generator}: {path} does not match {source}; run tools/err/{generator}.py and commit "
              f"the result", file=sys.stderr)
        return False
    print(f"{path} matches {source}")
    return True
