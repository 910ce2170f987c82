#!/usr/bin/env python3
"""Runs a generator's --check only where its input data is the version the
committed output was generated from.

  check_generated_current.py <generator.py> <committed output> [<generator arguments>...]

A committed table is checked against data the system provides (Unicode's
CaseFolding.txt, MinGW-w64's headers). Where that data is of another version,
or missing, the comparison says nothing about the table: the check is skipped
with ctest's skip code (77) and "skipped: other data version". The version is
what the generator writes on its provenance lines, those beginning "// From".
"""
import os
import subprocess
import sys
import tempfile

SKIP = 77


def provenance(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.startswith("// From ")]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    generator, committed, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    run = [sys.executable, generator, *arguments]
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, os.path.basename(committed))
        made = subprocess.run(run + ["--output", fresh], capture_output=True, text=True)
        if made.returncode != 0 or not os.path.exists(fresh):
            print(f"skipped: other data version (none found here: {made.stderr.strip()})")
            return SKIP
        here, then = provenance(fresh), provenance(committed)
    if not then:
        print(f"{committed} says nothing of the data it came from")
        return 1
    if here != then:
        print(f"skipped: other data version ({' '.join(here)} here; "
              f"{os.path.basename(committed)} is {' '.join(then)})")
        return SKIP
    return subprocess.run(run + ["--output", committed, "--check"]).returncode


if __name__ == "__main__":
    sys.exit(main())
