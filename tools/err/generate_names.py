#!/usr/bin/env python3
"""Writes vekra-err's table of Windows error names from MinGW-w64's headers.

  generate_names.py [--include-dir <folder>] [--output <file>] [--check]

Without --include-dir the headers are looked for where Debian's
mingw-w64-common puts them, then in the cross compilers' own include folders.
The output (default: error_names.inc beside this script) is committed, so
that a build needs no Windows headers; --check compares instead of writing and
fails when the committed table differs from what the headers give.

Every object-like macro of a header in SOURCES whose value is a constant, and
whose name the source takes, becomes a row: kind, value, name and the header.
winerror.h's rows are Win32 codes (values up to 0xFFFF written as plain
numbers) or HRESULTs (written through an HRESULT cast, or wider than 16 bits),
and so are those of the other HRESULT headers; the network headers' rows are
Win32 codes; ntstatus.h's are NTSTATUS values and bugcodes.h's bugcheck codes.
The facility numbers of winerror.h (HRESULTs) and ntstatus.h (NTSTATUS values)
are rows of their own. Range markers (*_FIRST, *_LAST, *_BASE, WSABASEERR,
RASBASE, MAX_NERR, DNS_ERROR_MASK) and the headers' own bookkeeping name no
code and are left out. A name a header defines with the value of an earlier
header's row is kept once, with the earlier header.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
from collections import namedtuple

from generated_file import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "error_names.inc")
FOLDERS = ["/usr/share/mingw-w64/include", "/usr/x86_64-w64-mingw32/include",
           "/usr/i686-w64-mingw32/include", "/usr/local/share/mingw-w64/include"]
PROVENANCE = "// From MinGW-w64's headers"

# kind: "windows", "ntstatus", "bugcheck", or "by value" (HRESULT or Win32
# code as written); take: the names a header's rows have; facilities: the kind
# of code its FACILITY_* numbers are parts of, if they are taken.
Source = namedtuple("Source", "header kind take facilities")
SOURCES = [
    Source("winerror.h", "by value", r".", "hresult"),
    Source("ntstatus.h", "ntstatus", r"^(STATUS|DBG|RPC_NT|EPT_NT)_", "ntstatus"),
    # The texts of the crash screen come before the codes and are no codes.
    Source("bugcodes.h", "bugcheck", r"^(?!FACILITY_|WINDOWS_NT_|BUGCHECK_|BUGCODE_|"
                                     r"PSS_MESSAGE_|THREAD_TERMINATE_HELD_MUTEX$)", None),
    Source("lmerr.h", "windows", r"^NERR_", None),
    Source("wininet.h", "windows", r"^ERROR_(INTERNET|FTP|GOPHER|HTTP)_", None),
    Source("winhttp.h", "windows", r"^ERROR_WINHTTP_", None),
    Source("raserror.h", "windows", r"^ERROR_", None),
    Source("wuerror.h", "by value", r"^WU_[SE]_", None),
    Source("corerror.h", "by value", r"^[A-Z0-9]+_[SE]_", None),
    Source("mferror.h", "by value", r"^MF_[SEI]_", None),
    Source("d2derr.h", "by value", r"^D2DERR_", None),
    Source("d3d9.h", "by value", r"^D3DERR_", None),
]
KINDS = ["windows", "hresult", "ntstatus", "bugcheck"]

DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)(\([^)]*\))?\s*(.*?)\s*(?:/[*/].*)?$")
NOT_CODES = re.compile(r"^(_|SEVERITY_|STATUS_SEVERITY_)|_(FIRST|LAST|BASE)$|^[A-Z]+BASE(ERR|END)?$|"
                       r"^(MAX_NERR|DNS_ERROR_MASK|FACILITY_NT_BIT)$")
HRESULT_CAST = re.compile(r"_HRESULT_TYPEDEF_|\(\s*(HRESULT|SCODE)\s*\)")
CASTS = re.compile(r"\(\s*(HRESULT|SCODE|DWORD|LONG|ULONG|NTSTATUS|unsigned\s+__LONG32|unsigned\s+long)\s*\)")


def find_folder(header):
    for folder in FOLDERS + sorted(glob.glob("/usr/*-w64-mingw32/include")):
        if os.path.isfile(os.path.join(folder, header)):
            return folder
    sys.exit(f"generate_names: no {header} found (install mingw-w64-common, or pass --include-dir)")


def debian_package(path):
    """'mingw-w64-common 10.0.0-3' for a file a Debian package ships, else ''."""
    try:
        owner = subprocess.run(["dpkg-query", "-S", os.path.realpath(path)],
                               capture_output=True, text=True).stdout
        package = owner.split(":")[0].strip()
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                 capture_output=True, text=True).stdout.strip()
        return f"{package} {version}" if package and version else ""
    except OSError:
        return ""


def read_definitions(path):
    """The header's macros in its order: name -> (parameters or None, body)."""
    definitions = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            match = DEFINE.match(line)
            if match:
                parameters = match.group(2)
                if parameters is not None:
                    parameters = [p.strip() for p in parameters[1:-1].split(",") if p.strip()]
                definitions[match.group(1)] = (parameters, match.group(3))
    return definitions


def call_arguments(text, at):
    """The arguments of the call whose '(' is at text[at], and the end of it."""
    depth, start, arguments = 0, at + 1, []
    for i in range(at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                arguments.append(text[start:i])
                return arguments, i + 1
        elif text[i] == "," and depth == 1:
            arguments.append(text[start:i])
            start = i + 1
    raise ValueError("unbalanced")


def evaluate(text, definitions, seen=()):
    """The value of a macro body, or None when it is no integer constant."""
    text = re.sub(r"_HRESULT_TYPEDEF_|__MSABI_LONG", "", text)
    text = CASTS.sub("", text)
    wrapped = re.fullmatch(r"\(*\s*HRESULT_FROM_WIN32\s*\((.*)\)\s*\)*", text)
    if wrapped:
        code = evaluate(wrapped.group(1), definitions, seen)
        if code is None:
            return None
        return code if code <= 0 else (code & 0xFFFF) | 0x80070000
    try:
        text = re.sub(r"\b(0[xX][0-9A-Fa-f]+|[0-9]+)[uUlL]*\b", lambda m: str(int(m.group(1), 0)), text)
        out, at = "", 0
        for word in re.finditer(r"\b[A-Za-z_][A-Za-z0-9_]*\b", text):
            if word.start() < at:
                continue
            out += text[at:word.start()]
            at = word.end()
            name = word.group(0)
            if name in seen or name not in definitions:
                raise ValueError(name)
            parameters, body = definitions[name]
            if parameters is not None:
                # A function-like macro: its body with the arguments put in.
                opening = re.match(r"\s*\(", text[at:])
                if not opening:
                    raise ValueError(name)
                arguments, at = call_arguments(text, at + opening.end() - 1)
                if len(arguments) != len(parameters):
                    raise ValueError(name)
                for parameter, argument in zip(parameters, arguments):
                    body = re.sub(rf"\b{parameter}\b", lambda _: f"({argument})", body)
            value = evaluate(body, definitions, seen + (name,))
            if value is None:
                raise ValueError(name)
            out += str(value)
        text = out + text[at:]
    except ValueError:
        return None
    if not text.strip() or not re.fullmatch(r"[0-9\s()+|&<>-]*", text):
        return None
    return eval(text, {"__builtins__": {}}) & 0xFFFFFFFF  # digits and operators only


def kind_of(source, body, value, definitions):
    if source.kind != "by value":
        return source.kind
    # An alias is the kind of what it names.
    while re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", body) and body in definitions:
        body = definitions[body][1]
    hresult = HRESULT_CAST.search(body) or "HRESULT_FROM_WIN32" in body or value > 0xFFFF
    return "hresult" if hresult else "windows"


def read_rows(folder):
    """Code rows (kind, value, source, position, name) and facility rows
    (kind, value, source, position, name), sorted, each name once per value."""
    base = read_definitions(os.path.join(folder, "winerror.h"))
    codes, facilities, kept = [], [], set()
    for index, source in enumerate(SOURCES):
        own = read_definitions(os.path.join(folder, source.header))
        # Every header sees winerror.h's macros (MAKE_HRESULT, FACILITY_*, ...).
        definitions = {**base, **own}
        for position, (name, (parameters, body)) in enumerate(own.items()):
            if parameters is not None or NOT_CODES.search(name):
                continue
            value = evaluate(body, definitions)
            if value is None:
                continue
            if name.startswith("FACILITY_"):
                if source.facilities:
                    facilities.append((KINDS.index(source.facilities), value, index, position, name))
                continue
            if not re.search(source.take, name):
                continue
            kind = kind_of(source, body, value, definitions)
            if (kind, value, name) in kept:
                continue
            kept.add((kind, value, name))
            codes.append((KINDS.index(kind), value, index, position, name))
    return sorted(codes), sorted(facilities)


def render(folder):
    codes, facilities = read_rows(folder)
    package = debian_package(os.path.join(folder, "winerror.h"))
    counts = [sum(1 for row in codes if row[2] == i) for i in range(len(SOURCES))]
    lines = [
        "// Generated by tools/err/generate_names.py; do not edit.",
        PROVENANCE + (f" (Debian {package})" if package else "") + ":",
        f"// {len(codes)} code names and {len(facilities)} facility names;",
        "// " + ", ".join(f"{source.header} {count}" for source, count in zip(SOURCES, counts)) + ".",
        "",
        "// Code names: kind, value, name, header; sorted by kind, then value,",
        "// then header, then the header's order.",
        "#if defined(VEKRA_ERR_CODE_NAME)",
    ]
    lines += [f'VEKRA_ERR_CODE_NAME({KINDS[kind]}, 0x{value:08X}u, "{name}", "{SOURCES[index].header}")'
              for kind, value, index, _, name in codes]
    lines += ["#endif", "", "// Facility names: kind of code, number, name, header.",
              "#if defined(VEKRA_ERR_FACILITY_NAME)"]
    lines += [f'VEKRA_ERR_FACILITY_NAME({KINDS[kind]}, {value}u, "{name}", "{SOURCES[index].header}")'
              for kind, value, index, _, name in facilities]
    lines += ["#endif", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--include-dir", help="the folder of the headers (default: searched for)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--check", action="store_true",
                        help="fail when --output differs from what the headers give")
    args = parser.parse_args()
    folder = args.include_dir or find_folder(SOURCES[0].header)
    if not write_or_check(args.output, render(folder), f"the headers in {folder}", "generate_names",
                          args.check, PROVENANCE):
        sys.exit(1)


if __name__ == "__main__":
    main()
