#!/usr/bin/env python3
"""Compares the export table of a built library with the list it must match.

  check_exports.py pe  <objdump> <module.dll> <expected>
  check_exports.py elf <nm>      <library.so> <expected>
  check_exports.py pe-imports <objdump> <module.dll> <allowed DLL>...

The expected file holds one export a line: "<ordinal> <name>", where the
ordinal is a number or "-" (not pinned, or ELF), optionally followed by
"= <other name>" when both names must lead to one address. Lines starting with
"#" are comments. Any export not listed, any listed one missing, a wrong
ordinal or a split alias fails the check.
"""
import re
import subprocess
import sys


def pe_exports(objdump, path):
    text = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                          text=True).stdout
    base = int(re.search(r"Ordinal Base\s+(\d+)", text).group(1))
    eat = text.split("Export Address Table -- Ordinal Base", 1)[1].split("\n\n", 1)[0]
    rvas = {}
    for m in re.finditer(r"\[\s*(\d+)\] \+base\[\s*(\d+)\]\s+([0-9a-fA-F]+) Export RVA", eat):
        rvas[int(m.group(2))] = int(m.group(3), 16)
    names = text.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    exports = {}
    for m in re.finditer(r"\[\s*(\d+)\] (\S+)", names):
        ordinal = base + int(m.group(1))
        exports[m.group(2)] = (ordinal, rvas.get(ordinal))
    unnamed = set(rvas) - {o for o, _ in exports.values()}
    return exports, unnamed


def elf_exports(nm, path):
    text = subprocess.run([nm, "-D", "--defined-only", path], check=True,
                          capture_output=True, text=True).stdout
    exports = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3:
            exports[parts[2].split("@")[0]] = (None, int(parts[0], 16))
    return exports, set()


def read_expected(path):
    expected = []
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        ordinal = None if fields[0] == "-" else int(fields[0])
        alias = fields[3] if len(fields) >= 4 and fields[2] == "=" else None
        expected.append((ordinal, fields[1], alias))
    return expected


def check_imports(objdump, path, allowed):
    text = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                          text=True).stdout
    imported = re.findall(r"DLL Name: (\S+)", text)
    allowed = {name.lower() for name in allowed}
    for name in imported:
        print(name)
    stray = [name for name in imported if name.lower() not in allowed]
    for name in stray:
        print("FAIL: unexpected import of", name)
    return 1 if stray else 0


def main():
    if sys.argv[1] == "pe-imports":
        return check_imports(sys.argv[2], sys.argv[3], sys.argv[4:])
    kind, tool, binary, expected_path = sys.argv[1:5]
    exports, unnamed = (pe_exports if kind == "pe" else elf_exports)(tool, binary)
    expected = read_expected(expected_path)
    errors = []
    wanted = {name for _, name, _ in expected}
    for name in sorted(set(exports) - wanted):
        errors.append(f"unexpected export {name}")
    if unnamed:
        errors.append(f"exports by ordinal only: {sorted(unnamed)}")
    for ordinal, name, alias in expected:
        if name not in exports:
            errors.append(f"missing export {name}")
            continue
        got_ordinal, address = exports[name]
        if kind == "pe" and ordinal is not None and got_ordinal != ordinal:
            errors.append(f"{name} has ordinal {got_ordinal}, expected {ordinal}")
        if alias and alias in exports and exports[alias][1] != address:
            errors.append(f"{name} and {alias} lead to different addresses")
    for name, (ordinal, address) in sorted(exports.items(), key=lambda e: (e[1][0] or 0, e[0])):
        print(f"{'-' if ordinal is None else ordinal:>3} {address:#010x} {name}")
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
