#!/usr/bin/env python3
"""Compares the export table of a built library with the list it must match.

  check_exports.py pe  <objdump> <module.dll> <expected>
  check_exports.py elf <nm>      <library.so> <expected>
  check_exports.py pe-imports <objdump> <module.dll> <allowed DLL>...
  check_exports.py pe-implib <nm> <import library> <expected>

The expected file holds one export a line: "<ordinal> <name> <kind>", where
the ordinal is a number or "-" (not pinned, or ELF) and the kind "code" (an
entry point) or "data", optionally followed by "= <other name>" when both names
must lead to one address. Lines starting with "#" are comments. Any export not
listed, any listed one missing, a wrong ordinal or kind, a forwarder in place
of an entry point or a split alias fails the check.

pe-implib checks what a caller links against: the import library offers every
export through its import address slot (__imp_<name>), and a code thunk
(<name> itself) for code exports only. A thunk for data would hand a caller
who forgot the import declaration the address of a jump, not of the object.
"""
import re
import subprocess
import sys


def pe_image_base(objdump_p_text):
    """The preferred load address, from `objdump -p`'s output."""
    return int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", objdump_p_text).group(1), 16)


def pe_exports(objdump, path):
    """Name -> (ordinal, address relative to the image or None for a forwarder, kind)."""
    text = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                          text=True).stdout
    base = int(re.search(r"Ordinal Base\s+(\d+)", text).group(1))
    eat = text.split("Export Address Table -- Ordinal Base", 1)[1].split("\n\n", 1)[0]
    rvas = {}
    for m in re.finditer(r"\[\s*(\d+)\] \+base\[\s*(\d+)\]\s+([0-9a-fA-F]+) Export RVA", eat):
        rvas[int(m.group(2))] = int(m.group(3), 16)
    names = text.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    # Which section each address lies in, and so whether it is code or data.
    image_base = pe_image_base(text)
    headers = subprocess.run([objdump, "-h", path], check=True, capture_output=True,
                             text=True).stdout
    sections = [(int(m.group(2), 16) - image_base, int(m.group(1), 16), "CODE" in m.group(3))
                for m in re.finditer(r"^\s*\d+ \S+\s+([0-9a-f]+)\s+([0-9a-f]+) .*\n\s+(.*)$",
                                     headers, re.M)]

    def kind(rva):
        for start, size, code in sections:
            if start <= rva < start + size:
                return "code" if code else "data"
        return None

    exports = {}
    for m in re.finditer(r"\[\s*(\d+)\] (\S+)", names):
        ordinal = base + int(m.group(1))
        rva = rvas.get(ordinal)
        exports[m.group(2)] = (ordinal, rva, None if rva is None else kind(rva))
    unnamed = set(rvas) - {e[0] for e in exports.values()}
    return exports, unnamed


def elf_exports(nm, path):
    text = subprocess.run([nm, "-D", "--defined-only", path], check=True,
                          capture_output=True, text=True).stdout
    exports = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3:
            kind = "code" if parts[1] in "TtWi" else "data"
            exports[parts[2].split("@")[0]] = (None, int(parts[0], 16), kind)
    return exports, set()


def read_expected(path):
    expected = []
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        ordinal = None if fields[0] == "-" else int(fields[0])
        alias = fields[4] if len(fields) >= 5 and fields[3] == "=" else None
        expected.append((ordinal, fields[1], fields[2], alias))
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


def check_import_library(nm, path, expected_path):
    text = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout
    defined = {}
    for m in re.finditer(r"^[0-9a-fA-F]+ ([A-Za-z]) (\S+)$", text, re.M):
        defined.setdefault(m.group(2), set()).add(m.group(1))
    errors = []
    for _, name, kind, _ in read_expected(expected_path):
        # i686 decorates every C-level name with one more leading underscore.
        decorated = next((d for d in (name, "_" + name) if "__imp_" + d in defined), None)
        if decorated is None:
            errors.append(f"no import slot __imp_{name}")
            continue
        thunk = "T" in defined.get(decorated, set())
        print(f"{kind:4} {'thunk' if thunk else 'no thunk'} {name}")
        if kind == "code" and not thunk:
            errors.append(f"{name} is code but has no thunk to call")
        if kind == "data" and thunk:
            errors.append(f"{name} is data but the import library offers a code thunk for it "
                          "(DATA missing in the .def)")
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


def main():
    if sys.argv[1] == "pe-imports":
        return check_imports(sys.argv[2], sys.argv[3], sys.argv[4:])
    if sys.argv[1] == "pe-implib":
        return check_import_library(*sys.argv[2:5])
    kind, tool, binary, expected_path = sys.argv[1:5]
    exports, unnamed = (pe_exports if kind == "pe" else elf_exports)(tool, binary)
    expected = read_expected(expected_path)
    errors = []
    wanted = {name for _, name, _, _ in expected}
    for name in sorted(set(exports) - wanted):
        errors.append(f"unexpected export {name}")
    if unnamed:
        errors.append(f"exports by ordinal only: {sorted(unnamed)}")
    for ordinal, name, wanted_kind, alias in expected:
        if name not in exports:
            errors.append(f"missing export {name}")
            continue
        got_ordinal, address, got_kind = exports[name]
        if kind == "pe" and ordinal is not None and got_ordinal != ordinal:
            errors.append(f"{name} has ordinal {got_ordinal}, expected {ordinal}")
        if address is None:
            errors.append(f"{name} is forwarded to another DLL, not an entry point of this one")
        elif got_kind != wanted_kind:
            errors.append(f"{name} is {got_kind}, expected {wanted_kind}")
        if alias and alias in exports and exports[alias][1] != address:
            errors.append(f"{name} and {alias} lead to different addresses")
    for name, (ordinal, address, got_kind) in sorted(exports.items(), key=lambda e: (e[1][0] or 0, e[0])):
        where = "forwarded " if address is None else f"{address:#010x}"
        print(f"{'-' if ordinal is None else ordinal:>3} {where} {got_kind or '':4} {name}")
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
