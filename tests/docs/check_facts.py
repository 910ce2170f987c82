#!/usr/bin/env python3
"""Facts the pages state about the build, checked against the build, so that
none of them goes stale unnoticed. Each failure says what the page should
say instead.

  check_facts.py source <tree> <version>
      the version in archive names, source paths and find_package lines; the
      mapping's rows and their count against the table in error_code.cpp.
  check_facts.py addr2line <tree> <objdump> <addr2line> <vekra_system.dll> [--update]
      docs/building.md's crash-address example: the image base, and what
      addr2line prints for the address shown; --update writes what this
      build prints into the page.
  check_facts.py archive <tree> <release archive>
      docs/building.md's sizes of the release archive of this width (win32 or
      win64), packed and unpacked, within 10 % of the archive's (MB of 10^6
      bytes; the page gives one decimal).
  check_facts.py vekra-err <tree> <vekra-err program> [-- <emulator>...]
      every `$ vekra-err ...` line of docs/vekra-err.md's console blocks run
      (in docs/, where the files they name are),
      with the environment the line sets (LC_ALL=C.UTF-8 otherwise), and its
      output compared with the lines the page shows under it.
"""
import pathlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import zipfile


def pages(root):
    return [root / "README.md"] + sorted((root / "docs").glob("*.md"))


def located(root, path, text, offset):
    return f"{path.relative_to(root)}:{text.count(chr(10), 0, offset) + 1}"


def check_source(root, version):
    faults = []
    major_minor = ".".join(version.split(".")[:2])
    for page in pages(root):
        text = page.read_text(encoding="utf-8")
        for m in re.finditer(r"vekra-(\d+\.\d+\.\d+)", text):
            if m.group(1) != version:
                faults.append(f"{located(root, page, text, m.start())}: says vekra-{m.group(1)}; "
                              f"the version is {version}")
        for m in re.finditer(r"find_package\(vekra (\d+\.\d+)", text):
            if m.group(1) != major_minor:
                faults.append(f"{located(root, page, text, m.start())}: asks for vekra {m.group(1)}; "
                              f"the version is {version}")

    # The table the library maps with, row by row: code, errno name, code name.
    source = (root / "system/src/error_code.cpp").read_text(encoding="utf-8")
    rows = re.findall(r"case (\d+): return (\w+);\s+// (\w+)", source)
    mapping = root / "docs/mapping.md"
    text = mapping.read_text(encoding="utf-8")
    documented = re.findall(r"^\| (\d+) \| `(\w+)` \| (?:`(\w+)`|(0) \(success\))", text, re.M)
    documented = [(code, errno or zero, name) for code, name, errno, zero in documented]
    expected = [(code, errno, name) for code, errno, name in rows]
    if documented != expected:
        missing = [r for r in expected if r not in documented]
        extra = [r for r in documented if r not in expected]
        faults.append(f"docs/mapping.md: the rows differ from system/src/error_code.cpp; "
                      f"missing {missing or 'none'}, not in the table {extra or 'none'}")
    # vekra-err's name table, as its generator counted it.
    table = (root / "names/src/error_names.inc").read_text(encoding="utf-8")
    names = re.search(r"^// (\d+) code names", table, re.M)
    err_page = root / "docs/vekra-err.md"
    err_text = err_page.read_text(encoding="utf-8")
    m = re.search(r"the ([\d,]+) names of MinGW-w64's", err_text)
    if not names or not m:
        faults.append(f"{err_page.relative_to(root)}: no longer says how many names vekra-err knows "
                      f"as tests/docs/check_facts.py expects; update the one or the other")
    elif int(m.group(1).replace(",", "")) != int(names.group(1)):
        faults.append(f"{located(root, err_page, err_text, m.start())}: says {m.group(1)} names; "
                      f"names/src/error_names.inc has {int(names.group(1)):,}")

    count = str(len(rows))
    for page, pattern in ((root / "README.md", r"maps (\d+) Windows codes"),
                          (mapping, r"\*\*(\d+) codes have a row\*\*")):
        page_text = page.read_text(encoding="utf-8")
        m = re.search(pattern, page_text)
        if not m:
            faults.append(f"{page.relative_to(root)}: no longer says how many codes map as "
                          f"tests/docs/check_facts.py expects ({pattern}); update the one or the other")
        elif m.group(1) != count:
            faults.append(f"{located(root, page, page_text, m.start())}: says {m.group(1)} codes map; "
                          f"the table has {count}")
    return faults


ARCHIVE_SIZES = re.compile(r"the archive is ([\d.]+) MB \(win32\) or ([\d.]+) MB \(win64\) and unpacks "
                           r"to\s+([\d.]+) or ([\d.]+) MB")


def check_archive(root, archive):
    page = root / "docs/building.md"
    text = page.read_text(encoding="utf-8")
    m = ARCHIVE_SIZES.search(text)
    if not m:
        return [f"{page.relative_to(root)}: no longer gives the archives' sizes as "
                f"tests/docs/check_facts.py expects ({ARCHIVE_SIZES.pattern}); update the one or the other"]
    width = 1 if "-win64" in os.path.basename(archive) else 0
    packed = os.path.getsize(archive) / 1e6
    with zipfile.ZipFile(archive) as z:
        unpacked = sum(entry.file_size for entry in z.infolist()) / 1e6
    faults = []
    for what, said, measured in (("packed", m.group(1 + width), packed),
                                 ("unpacked", m.group(3 + width), unpacked)):
        print(f"{os.path.basename(archive)} {what}: {measured:.2f} MB; the page says {said} MB")
        if abs(float(said) - measured) > 0.1 * measured:
            faults.append(f"{located(root, page, text, m.start())}: says the {'win64' if width else 'win32'} "
                          f"archive is {said} MB {what}; it is {measured:.1f} MB")
    return faults


def check_addr2line(root, objdump, addr2line, dll, update=False):
    page = root / "docs/building.md"
    text = page.read_text(encoding="utf-8")
    m = re.search(r"image base (0x[0-9a-f]+) \+ the offset\)\n\s*\S*addr2line -f -e \S+ (0x[0-9a-f]+) \| c\+\+filt\n"
                  r"\s*#\s+(.+)\n\s*#\s+(.+)\n", text)
    if not m:
        return [f"{page.relative_to(root)}: the addr2line example is not where this check looks for it"]
    where = located(root, page, text, m.start())
    base, address, function, line = m.groups()
    faults = []
    headers = subprocess.run([objdump, "-p", dll], stdout=subprocess.PIPE, text=True, check=True).stdout
    actual_base = "0x" + re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1).lstrip("0")
    if int(actual_base, 16) != int(base, 16):
        faults.append(f"{where}: says image base {base}; the DLL's is {actual_base}")
    # As the page runs it: the cross addr2line, then the host's c++filt (the
    # cross one leaves the PE symbol's name mangled).
    raw = subprocess.run([addr2line, "-f", "-e", dll, address], stdout=subprocess.PIPE, text=True, check=True).stdout
    said = subprocess.run([shutil.which("c++filt") or "c++filt"], input=raw, stdout=subprocess.PIPE, text=True,
                          check=True).stdout.split("\n")[:2]
    if said != [function.strip(), line.strip()]:
        faults.append(f"{where}: says {address} is\n    {function}\n    {line}\n  the build gives\n"
                      f"    {said[0]}\n    {said[1]}")
        if update:
            # Only the output lines change: any address inside the DLL serves
            # as the example, whichever function it falls in now.
            start, end = m.span(3)[0], m.span(4)[1]
            text = text[:start] + said[0] + text[m.span(3)[1]:m.span(4)[0]] + said[1] + text[end:]
            page.write_text(text, encoding="utf-8")
            print(f"rewrote {where}:\n    {said[0]}\n    {said[1]}")
            faults.pop()
    for other in re.findall(r"info line \*(0x[0-9a-f]+)", text):
        if other != address:
            faults.append(f"{where}: the gdb line asks for {other}, the addr2line line for {address}")
    return faults


# Time one run of the program may take; a cold Wine start is a few seconds.
RUN_TIMEOUT = 60


def transcripts(text):
    """(line number, environment, arguments, expected output) of every
    `$ [NAME=value...] vekra-err ...` line in a ```console block."""
    found = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].strip() != "```console":
            i += 1
            continue
        i += 1
        current = None
        while i < len(lines) and lines[i].strip() != "```":
            if lines[i].startswith("$ "):
                command = re.sub(r"\s{2,}#.*$", "", lines[i][2:])  # a comment for the reader
                words = shlex.split(command)
                env = {}
                while words and re.match(r"^[A-Z_]+=", words[0]):
                    name, _, value = words.pop(0).partition("=")
                    env[name] = value
                current = (i + 1, env, words, [])
                found.append(current)
            elif current:
                current[3].append(lines[i])
            i += 1
        i += 1
    return found


def check_vekra_err(root, program, emulator):
    page = root / "docs/vekra-err.md"
    faults = []
    runs = transcripts(page.read_text(encoding="utf-8"))
    for number, env, words, expected in runs:
        where = f"{page.relative_to(root)}:{number}"
        if not words or words[0] != "vekra-err":
            faults.append(f"{where}: a console line that does not run vekra-err")
            continue
        environment = dict(os.environ, LC_ALL="C.UTF-8")
        environment.update(env)
        try:
            # In the page's folder, where the files an example names are.
            done = subprocess.run(emulator + [program] + words[1:], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                                  timeout=RUN_TIMEOUT, cwd=page.parent)
        except subprocess.TimeoutExpired:
            faults.append(f"{where}: vekra-err still ran after {RUN_TIMEOUT} s")
            continue
        said = done.stdout.decode("utf-8", errors="replace").splitlines()
        if said != expected:
            faults.append(f"{where}: the page shows\n" + "\n".join(expected) +
                          "\n  where the program prints\n" + "\n".join(said))
    if not runs:
        faults.append(f"{page.relative_to(root)}: no console example found")
    return faults


def main():
    command, root = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    hint = None
    if command == "source":
        faults = check_source(root, sys.argv[3])
    elif command == "addr2line":
        update = "--update" in sys.argv[6:]
        faults = check_addr2line(root, *sys.argv[3:6], update=update)
        if faults and not update:
            hint = ("The address's lines move with every change to the code before them; to write what "
                    "this build gives into the page:\n  " + " ".join([sys.executable] + sys.argv + ["--update"]))
    elif command == "archive":
        faults = check_archive(root, sys.argv[3])
    elif command == "vekra-err":
        rest = sys.argv[4:]
        faults = check_vekra_err(root, sys.argv[3], rest[1:] if rest[:1] == ["--"] else rest)
    else:
        sys.exit(f"unknown check {command}")
    for fault in faults:
        print(f"FAIL: {fault}")
    if hint:
        print(hint)
    print(f"{command}: {len(faults)} stale fact(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
