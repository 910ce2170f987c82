#!/usr/bin/env python3
"""Checks the release archives that the packing step wrote into one folder.

  check_archive.py contents  <objdump> <folder> <name> <source tree> <own module>...
  check_archive.py symbolise <objdump> <addr2line> <folder> <name>

contents: <name>.sha256 matches both archives; the main archive is small, its
entries sorted and dated alike; bin/ holds our modules (DLLs and vekra-err.exe)
and the runtime DLLs the manifest names, nothing else; every module is
stripped of its debug info and symbol table, ours carry a debug link to <module>.debug, no PE time stamp and the
licence holder in their version resource; the licence texts and the build
manifest are there; the debug archive holds one <module>.debug per module of
ours and nothing else. The manifest
must name the source tree's commit (a checkout's, or an export's).
symbolise: an address in vekra_system.dll resolves to error_code.cpp through
the separate debug file, and to nothing without it.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "abi"))
from check_exports import pe_exports, pe_image_base  # noqa: E402

MAIN_LIMIT = 1_500_000
errors = []


def check(condition, message):
    if not condition:
        errors.append(message)
    return condition


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def version_strings(data):
    """The StringFileInfo values of a PE file's version resource."""
    text = data.decode("utf-16-le", errors="replace") + data[1:].decode("utf-16-le", errors="replace")
    return dict(re.findall(r"(CompanyName|LegalCopyright)\x00+([^\x00]+)\x00", text))


def pe_timestamp(data):
    offset = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[offset + 8:offset + 12], "little")


def pe_symbol_count(data):
    """The number of entries in the COFF symbol table (0 when stripped of it)."""
    offset = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[offset + 16:offset + 20], "little")


def check_contents(objdump, folder, name, source, own):
    main_path = os.path.join(folder, name + ".zip")
    debug_path = os.path.join(folder, name + "-debug.zip")
    sums = {}
    for line in open(os.path.join(folder, name + ".sha256"), encoding="ascii"):
        digest, file = line.split()
        sums[file] = digest
    for path in (main_path, debug_path):
        file = os.path.basename(path)
        with open(path, "rb") as f:
            check(sums.get(file) == hashlib.sha256(f.read()).hexdigest(), f"{name}.sha256 is wrong for {file}")
    size = os.path.getsize(main_path)
    print(f"{name}.zip: {size} bytes, {name}-debug.zip: {os.path.getsize(debug_path)} bytes")
    check(size < MAIN_LIMIT, f"{name}.zip has {size} bytes, more than {MAIN_LIMIT}")

    main = zipfile.ZipFile(main_path)
    names = main.namelist()
    check(names == sorted(names), "the entries are not in sorted order")
    check(len({i.date_time for i in main.infolist()}) == 1, "the entries are not all dated alike")
    top = name + "/"
    licence = open(os.path.join(source, "LICENSE"), "rb").read()
    holder = re.search(rb"^Copyright (?:\([cC]\) )?[0-9, -]+ (.+)$", licence, re.M).group(1).decode()

    with tempfile.TemporaryDirectory() as scratch:
        for entry in names:
            if not entry.endswith((".dll", ".exe")):
                continue
            dll = os.path.basename(entry)
            path = os.path.join(scratch, dll)
            data = main.read(entry)
            open(path, "wb").write(data)
            sections = run(objdump, "-h", path)
            check(".debug_" not in sections, f"{dll} still has debug sections")
            check(pe_symbol_count(data) == 0, f"{dll} still has a symbol table")
            if dll not in own:
                continue
            check(".gnu_debuglink" in sections, f"{dll} has no debug link")
            check((dll + ".debug\0").encode() in data, f"{dll}'s debug link does not name {dll}.debug")
            check(pe_timestamp(data) == 0, f"{dll} carries a PE time stamp")
            resource = version_strings(data)
            check(resource.get("CompanyName") == holder,
                  f"{dll}'s CompanyName is {resource.get('CompanyName')!r}, not {holder!r}")
            check(resource.get("LegalCopyright", "").endswith(holder),
                  f"{dll}'s LegalCopyright is {resource.get('LegalCopyright')!r}")

    def text(entry):
        full = top + entry
        return main.read(full).decode("utf-8") if check(full in names, f"no {entry}") else ""

    check(text("share/licenses/vekra/LICENSE").encode() == licence, "share/licenses/vekra/LICENSE is not LICENSE")
    check("GCC RUNTIME LIBRARY EXCEPTION" in text("share/licenses/gcc-libs/copyright"),
          "no GCC Runtime Library Exception")
    check("GNU GENERAL PUBLIC LICENSE\n                       Version 3" in text("share/licenses/gcc-libs/GPL-3"),
          "no GPLv3 text")
    check("winpthreads" in text("share/licenses/winpthreads/copyright"), "no winpthreads notice")
    check(text("vekra-err.txt").startswith("VEKRA-ERR(1)"), "no manual of vekra-err as text")
    manifest = text("BUILDINFO.txt")
    print(manifest)
    head = subprocess.run(["git", "-C", source, "rev-parse", "HEAD"], capture_output=True, text=True)
    if head.returncode == 0:
        commit = head.stdout.strip()
    else:  # an export of a commit names it in a file the export filled in
        with open(os.path.join(source, "cmake", "archive-commit.txt"), encoding="ascii") as f:
            commit = f.read().split()[0]
    check(re.search(rf"^commit: +{commit}\b", manifest, re.M), f"the manifest does not name commit {commit}")
    for field in ("compiler", "binutils"):
        check(re.search(rf"^{field}: .*Debian \S+ \S+$", manifest, re.M), f"the manifest gives no {field} package")
    for entry in names:
        dll = os.path.basename(entry)
        if entry.startswith(top + "bin/") and dll.endswith(".dll") and dll not in own:
            check(re.search(rf"^  {re.escape(dll)}: \S+ \S+$", manifest, re.M),
                  f"the manifest gives no package version of {dll}")

    in_bin = sorted(n[len(top + "bin/"):] for n in names if n.startswith(top + "bin/") and not n.endswith("/"))
    runtime = re.findall(r"^  (\S+\.dll): ", manifest, re.M)
    check(in_bin == sorted(set(own) | set(runtime)), f"bin/ holds {in_bin}, not our {sorted(own)} and {runtime}")

    debug_names = [n for n in zipfile.ZipFile(debug_path).namelist() if not n.endswith("/")]
    expected = sorted(f"{top}bin/{dll}.debug" for dll in own)
    check(debug_names == expected, f"the debug archive holds {debug_names}, not {expected}")


def check_symbolise(objdump, addr2line, folder, name):
    with tempfile.TemporaryDirectory() as scratch:
        for archive in (name + ".zip", name + "-debug.zip"):
            zipfile.ZipFile(os.path.join(folder, archive)).extractall(scratch)
        dll = os.path.join(scratch, name, "bin", "vekra_system.dll")
        exports, _ = pe_exports(objdump, dll)
        base = pe_image_base(run(objdump, "-p", dll))
        address = hex(base + exports["_ZN5vekra6system15system_categoryEv"][1])

        def symbolise():
            function, line = run(addr2line, "-f", "-e", dll, address).splitlines()[:2]
            print(f"{address}: {function} at {line}")
            return function, line

        function, line = symbolise()
        check("system_category" in function, f"{address} is not in system_category() but in {function}")
        check(re.search(r"/system/src/error_code\.cpp:\d+$", line), f"{address} is not in error_code.cpp but {line}")
        os.remove(dll + ".debug")
        function, line = symbolise()
        check(line.startswith("??"), "the address resolves without the debug file: the DLL is not stripped")


def main():
    if sys.argv[1] == "contents":
        objdump, folder, name, source = sys.argv[2:6]
        check_contents(objdump, folder, name, source, set(sys.argv[6:]))
    else:
        check_symbolise(*sys.argv[2:6])
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
