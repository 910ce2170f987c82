#!/usr/bin/env python3
"""Checks the size that docs/names.md states for vekra_names.

  check_size.py <strip> <library> <docs/names.md>

The page says "stripped, at most N KB"; the library, stripped as the release
archives strip it (a copy, with strip --strip-all), must be no larger.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main():
    strip, library, page = sys.argv[1:4]
    text = open(page, encoding="utf-8").read()
    stated = re.search(r"stripped, at most ([\d,]+) KB", text)
    if not stated:
        sys.exit(f"{page}: no longer says \"stripped, at most N KB\" as {__file__} expects")
    limit = int(stated.group(1).replace(",", "")) * 1024
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, os.path.basename(library))
        shutil.copyfile(library, copy)
        subprocess.run([strip, "--strip-all", copy], check=True)
        size = os.path.getsize(copy)
    print(f"{os.path.basename(library)}: {size:,} bytes stripped; the page allows {limit:,}")
    if size > limit:
        sys.exit(f"{page}: says at most {stated.group(1)} KB, but {os.path.basename(library)} "
                 f"has {size:,} bytes stripped")


if __name__ == "__main__":
    main()
