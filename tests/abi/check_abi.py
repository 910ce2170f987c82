#!/usr/bin/env python3
"""Compares an ELF library's binary interface with its committed baseline.

  check_abi.py check  <abidiff> <baseline.abi> <library.so> <update target>
  check_abi.py update <abidw>   <baseline.abi> <library.so> <source root>...

The baseline is libabigail's description of the library: its exported
symbols, the types they reach with their sizes and layouts, and the virtual
tables' order. check fails on any difference and prints abidiff's report;
update writes the baseline anew from the built library, naming its sources
relative to the source tree (given as each path the build may record it by).
"""
import os
import subprocess
import sys

# No paths or build machine details: the baseline describes only the interface.
ABIDW_OPTIONS = ["--no-corpus-path", "--no-comp-dir-path", "--no-show-locs", "--no-elf-needed",
                 "--type-id-style", "hash"]


def main():
    mode, tool, baseline, library = sys.argv[1:5]
    if not os.path.isfile(tool):
        print(f"FAIL: no libabigail tool ({tool}): install Debian's abigail-tools")
        return 1
    if mode == "update":
        os.makedirs(os.path.dirname(baseline), exist_ok=True)
        text = subprocess.run([tool, *ABIDW_OPTIONS, library], check=True, capture_output=True,
                              text=True).stdout
        for root in sys.argv[5:]:
            text = text.replace(f"path='{os.path.abspath(root)}{os.sep}", "path='")
        with open(baseline, "w", encoding="utf-8") as f:
            f.write(text)
        print(f"wrote {baseline}")
        return 0
    update = sys.argv[5]
    if not os.path.isfile(baseline):
        print(f"FAIL: no baseline {baseline}; write it with `cmake --build <build> --target {update}`")
        return 1
    result = subprocess.run([tool, baseline, library])
    if result.returncode != 0:
        print(f"FAIL: {os.path.basename(library)} differs from {baseline} (abidiff status "
              f"{result.returncode}). If the change is deliberate, run `cmake --build <build> "
              f"--target {update}` and commit the new baseline with it.")
        return 1
    print(f"{os.path.basename(library)} matches {baseline}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
