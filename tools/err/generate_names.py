#!/usr/bin/env python3
"""Writes vekra_names's table of Windows error names from three sets of headers.

  generate_names.py [--mingw-dir <folder>] [--wine-dir <folder>]
                    [--samba-dir <folder>] [--output <file>] [--check]

The sources are MinGW-w64's headers (Debian's mingw-w64-common), Wine's
independently written ones (libwine-dev) and the lists Samba derives from
Microsoft's published error reference (samba-dev: werror_gen.h,
ntstatus_gen.h, hresult.h). Without a folder option each is looked for where
Debian puts it. The output (default: names/src/error_names.inc) is
committed, so that a build needs none of them; --check compares instead of
writing and fails when the committed table, or the committed list of
disagreements (name_disagreements.txt), differs from what the headers give.

Every object-like macro of a header in HEADERS whose value is a constant, and
whose name the header takes, becomes a row: kind, value, name, the header and
the sources that give that name that value. winerror.h's rows are Win32 codes
(values up to 0xFFFF written as plain numbers) or HRESULTs (written through an
HRESULT cast, or wider than 16 bits), and so are those of the other HRESULT
headers; the network headers' rows are Win32 codes, and so are setupapi.h's,
which carry the customer bit (APPLICATION_ERROR_MASK, 0xE0000228);
ntstatus.h's are NTSTATUS values and bugcodes.h's bugcheck codes. The facility
numbers of winerror.h (HRESULTs) and ntstatus.h (NTSTATUS values) are rows of
their own. Range markers (*_FIRST, *_LAST, *_BASE, WSABASEERR, RASBASE,
MAX_NERR, DNS_ERROR_MASK) and the headers' own bookkeeping name no code and
are left out. A name given the same value by several headers or sources is
one row, with the first header.

Samba spells the names WERR_X, NT_STATUS_X and HRES_X, in capitals. Such a
name is taken in the spelling MinGW-w64 or Wine gives it where either defines
it (in any case: Samba's WERR_NERR_NETNOTSTARTED is NERR_NetNotStarted), else
by a rule only where the rule is certain (see samba_spelling); the others are
left out. A name with different values in different sources keeps every value,
each with the sources that give it, and is listed in name_disagreements.txt.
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
TABLE_DIR = os.path.join(HERE, "..", "..", "names", "src")
DEFAULT_OUTPUT = os.path.normpath(os.path.join(TABLE_DIR, "error_names.inc"))
DISAGREEMENTS = "name_disagreements.txt"
# The lines that say which package versions the table was read from.
PROVENANCE = "// From "

# kind: "windows", "ntstatus", "bugcheck", or "by value" (HRESULT or Win32
# code as written); take: the names a header's rows have; facilities: the kind
# of code its FACILITY_* numbers are parts of, if they are taken.
Header = namedtuple("Header", "name kind take facilities")
HEADERS = [
    Header("winerror.h", "by value", r".", "hresult"),
    Header("ntstatus.h", "ntstatus", r"^(STATUS|DBG|RPC_NT|EPT_NT)_", "ntstatus"),
    # The texts of the crash screen come before the codes and are no codes.
    Header("bugcodes.h", "bugcheck", r"^(?!FACILITY_|WINDOWS_NT_|BUGCHECK_|BUGCODE_|"
                                     r"PSS_MESSAGE_|THREAD_TERMINATE_HELD_MUTEX$)", None),
    Header("lmerr.h", "windows", r"^NERR_", None),
    Header("wininet.h", "windows", r"^ERROR_(INTERNET|FTP|GOPHER|HTTP)_", None),
    Header("winhttp.h", "windows", r"^ERROR_WINHTTP_", None),
    Header("raserror.h", "windows", r"^ERROR_", None),
    Header("setupapi.h", "windows", r"^ERROR_", None),
    Header("wuerror.h", "by value", r"^WU_[SE]_", None),
    Header("corerror.h", "by value", r"^[A-Z0-9]+_[SE]_", None),
    Header("mferror.h", "by value", r"^MF_[SEI]_", None),
    Header("nserror.h", "by value", r"^NS_[SEIW]_", None),
    Header("vfwmsgs.h", "by value", r"^VFW_[SE]_", None),
    Header("oledberr.h", "by value", r"^DB_[SE]_", None),
    Header("bitsmsg.h", "by value", r"^BG_[SE]_", None),
    Header("vsserror.h", "by value", r"^VSS_[SE]_", None),
    Header("fsrmerr.h", "by value", r"^FSRM_[SE]_", None),
    Header("cierror.h", "by value", r"^[A-Z]+_[SE]_", None),
    Header("sherrors.h", "by value", r"^[A-Z]+_[SE]_", None),
    Header("tapi3err.h", "by value", r"^TAPI_E_", None),
    Header("rtcerr.h", "by value", r"^RTC_[SE]_", None),
    Header("eaphosterror.h", "by value", r"^EAP_[EI]_", None),
    Header("fltwinerror.h", "by value", r"^ERROR_FLT_", None),
    Header("scarderr.h", "by value", r"^SCARD_[SEWFP]_", None),
    Header("d2derr.h", "by value", r"^D2DERR_", None),
    Header("d3d9.h", "by value", r"^D3DERR_", None),
    Header("ddraw.h", "by value", r"^DDERR_", None),
    Header("dsound.h", "by value", r"^DSERR_", None),
]
# Samba's three lists: the header, its kind, its prefix and the macro that
# wraps each value.
SambaHeader = namedtuple("SambaHeader", "name kind prefix wrapper")
SAMBA_HEADERS = [
    SambaHeader("werror_gen.h", "windows", "WERR_", "W_ERROR"),
    SambaHeader("ntstatus_gen.h", "ntstatus", "NT_STATUS_", "NT_STATUS"),
    SambaHeader("hresult.h", "hresult", "HRES_", "HRES_ERROR"),
]
# Where a value's names are listed, a header earlier here comes first: the
# family's own names (ERROR_FILE_NOT_FOUND, E_ACCESSDENIED) before the
# aliases other headers give the same value (COR_E_FILENOTFOUND).
HEADER_ORDER = ([HEADERS[0].name, "werror_gen.h", "hresult.h", HEADERS[1].name, "ntstatus_gen.h"] +
                [h.name for h in HEADERS[2:]])
KINDS = ["windows", "hresult", "ntstatus", "bugcheck"]

# A source: its name, the names of its bits in the table, the folders it is
# looked for in, and the Debian package that ships it.
SourceSet = namedtuple("SourceSet", "name flag folders package")
MINGW = SourceSet("MinGW-w64", "mingw",
                  ["/usr/share/mingw-w64/include", "/usr/x86_64-w64-mingw32/include",
                   "/usr/i686-w64-mingw32/include", "/usr/local/share/mingw-w64/include"],
                  "mingw-w64-common")
WINE = SourceSet("Wine", "wine", ["/usr/include/wine/wine/windows", "/usr/include/wine/windows"],
                 "libwine-dev")
SAMBA = SourceSet("Samba", "samba", ["/usr/include/samba-4.0/core"], "samba-dev")
SOURCES = [MINGW, WINE, SAMBA]

DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)(\([^)]*\))?\s*(.*?)\s*(?:/[*/].*)?$")
NOT_CODES = re.compile(r"^(_|SEVERITY_|STATUS_SEVERITY_)|_(FIRST|LAST|BASE)$|^[A-Z]+BASE(ERR|END)?$|"
                       r"^(MAX_NERR|DNS_ERROR_MASK|FACILITY_NT_BIT)$")
HRESULT_CAST = re.compile(r"_HRESULT_TYPEDEF_|\(\s*(HRESULT|SCODE)\s*\)")
CASTS = re.compile(r"\(\s*(HRESULT|SCODE|DWORD|LONG|ULONG|NTSTATUS|unsigned\s+__LONG32|unsigned\s+long)\s*\)")
# setupapi.h builds its codes from winnt.h's masks.
WINNT_MASKS = re.compile(r"^(APPLICATION_ERROR_MASK|ERROR_SEVERITY_[A-Z]+)$")
APPLICATION_ERROR_MASK = 0x20000000


def find_folder(source, header, given):
    if given:
        if not os.path.isfile(os.path.join(given, header)):
            sys.exit(f"generate_names: no {header} in {given}")
        return given
    folders = source.folders + (sorted(glob.glob("/usr/*-w64-mingw32/include")) if source is MINGW else [])
    for folder in folders:
        if os.path.isfile(os.path.join(folder, header)):
            return folder
    sys.exit(f"generate_names: no {source.name} {header} found (install {source.package}, "
             f"or pass --{source.flag}-dir)")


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


def read_header_rows(folder):
    """The rows of one set of Windows-like headers: code rows (kind, value,
    header, position, name) and facility rows alike, each name once per value."""
    base = read_definitions(os.path.join(folder, "winerror.h"))
    winnt = os.path.join(folder, "winnt.h")
    masks = ({name: d for name, d in read_definitions(winnt).items() if WINNT_MASKS.match(name)}
             if os.path.isfile(winnt) else {})
    codes, facilities, kept = [], [], set()
    for header in HEADERS:
        path = os.path.join(folder, header.name)
        if not os.path.isfile(path):
            continue  # Wine has no bugcodes.h, for one
        own = read_definitions(path)
        # Every header sees winerror.h's macros (MAKE_HRESULT, FACILITY_*, ...).
        definitions = {**masks, **base, **own}
        for position, (name, (parameters, body)) in enumerate(own.items()):
            if parameters is not None or NOT_CODES.search(name):
                continue
            value = evaluate(body, definitions)
            if value is None:
                continue
            if name.startswith("FACILITY_"):
                if header.facilities:
                    facilities.append((header.facilities, value, header.name, position, name))
                continue
            if not re.search(header.take, name):
                continue
            # setupapi.h's own codes are those with the customer bit; it
            # repeats some of winerror.h's too.
            if header.name == "setupapi.h" and not value & APPLICATION_ERROR_MASK:
                continue
            kind = kind_of(header, body, value, definitions)
            if (kind, value, name) in kept:
                continue
            kept.add((kind, value, name))
            codes.append((kind, value, header.name, position, name))
    return codes, facilities


def kind_of(header, body, value, definitions):
    if header.kind != "by value":
        return header.kind
    # An alias is the kind of what it names.
    while re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", body) and body in definitions:
        body = definitions[body][1]
    hresult = HRESULT_CAST.search(body) or "HRESULT_FROM_WIN32" in body or value > 0xFFFF
    return "hresult" if hresult else "windows"


def read_samba_rows(folder):
    """Samba's names as they are: (kind, value, header, position, Samba's name)."""
    rows = []
    for header in SAMBA_HEADERS:
        pattern = re.compile(rf"^#define\s+({header.prefix}\w+)\s+{header.wrapper}\((0x[0-9A-Fa-f]+)\)\s*$")
        with open(os.path.join(folder, header.name), encoding="latin-1") as f:
            for position, line in enumerate(f):
                match = pattern.match(line)
                if match:
                    rows.append((header.kind, int(match.group(2), 16), header.name, position, match.group(1)))
    return rows


def samba_rule(kind, samba_name, known):
    """The SDK's spelling of a Samba name by rule alone, and whether the rule
    is certain of it: HRES_X is X; NT_STATUS_X is STATUS_X, but
    NT_STATUS_RPC_X and NT_STATUS_EPT_X are RPC_NT_X and EPT_NT_X and
    NT_STATUS_DBG_X is DBG_X; WERR_X is X where X's first word begins only
    names that are no ERROR_ names (WSA..., NERR_, RPC_S_, DNS_), else ERROR_X.
    Not certain: a first word that begins both kinds of name (WAIT_TIMEOUT,
    ERROR_WAIT_NO_CHILDREN), and an X that holds _ERROR_ with a first word the
    others never use (PEERDIST_ERROR_...: X or ERROR_X, no name of theirs
    tells)."""
    prefix = next(h.prefix for h in SAMBA_HEADERS if h.kind == kind)
    rest = samba_name[len(prefix):]
    if prefix == "HRES_":
        return rest, True
    if prefix == "NT_STATUS_":
        special = re.match(r"(RPC|EPT)_(.*)", rest)
        if special:
            return f"{special.group(1)}_NT_{special.group(2)}", True
        return (rest if rest.startswith("DBG_") else "STATUS_" + rest), True
    first = first_word(rest).upper()
    plain, after_error = first in known.plain_first_words, first in known.after_error_words
    if first.startswith("WSA") or (plain and not after_error):
        return rest, True
    if plain or ("_ERROR_" in rest and not after_error):
        return "ERROR_" + rest, False
    return "ERROR_" + rest, True


def samba_spelling(kind, samba_name, known):
    """The SDK's spelling of a Samba name, or None where it is not certain:
    the spelling MinGW-w64 or Wine give the rule's name (or for WERR_X the
    other of X and ERROR_X) in any case, else the rule's name where the rule
    is certain, but not where its first word is one whose names the others
    spell in mixed case (NERR_BadPassword): Samba writes capitals alone."""
    candidate, certain = samba_rule(kind, samba_name, known)
    rest = samba_name[len("WERR_"):]
    for spelling in [candidate] + ([rest, "ERROR_" + rest] if kind == "windows" else []):
        if spelling.upper() in known.by_upper:
            return known.by_upper[spelling.upper()]
    if not certain or family_word(candidate) in known.mixed_case_words:
        return None
    return candidate


def first_word(name):
    return re.match(r"[A-Za-z0-9]+", name).group(0)


def family_word(name):
    """The first word of a name after its family's mark: FAIL of
    ERROR_FAIL_REBOOT_REQUIRED, NERR of NERR_BadPassword."""
    return first_word(re.sub(r"^(ERROR|STATUS)_(?=.)", "", name)).upper()


def same_code(samba_name, name):
    """Whether a Samba name and another source's name of the same value are
    one name, judged without the rule: the same words but for the family's
    marks (ERROR, STATUS, NT) and case."""
    def words(n):
        return [w for w in n.upper().split("_") if w not in ("ERROR", "STATUS", "NT", "WERR", "HRES")]
    return words(samba_name) == words(name)


class Known:
    """What MinGW-w64 and Wine say about the names of one kind."""

    def __init__(self, names):
        self.by_upper = {name.upper(): name for name in names}
        self.plain_first_words = {first_word(name).upper() for name in names
                                  if not name.startswith("ERROR_")}
        self.after_error_words = {first_word(name[len("ERROR_"):]).upper() for name in names
                                  if name.startswith("ERROR_") and len(name) > len("ERROR_")}
        self.mixed_case_words = {family_word(name) for name in names if name != name.upper()}


def read_sources(folders):
    """Every code row: {(kind, value, name): [header, position, set of sources]},
    the facility rows, and the figures of Samba's spelling rule."""
    rows, facilities = {}, []

    def add(kind, value, name, header, position, source):
        row = rows.setdefault((kind, value, name), [header, position, set()])
        row[2].add(source.flag)

    for source in (MINGW, WINE):
        codes, source_facilities = read_header_rows(folders[source.flag])
        for kind, value, header, position, name in codes:
            add(kind, value, name, header, position, source)
        if source is MINGW:
            facilities = source_facilities
    known = {}
    for kind in KINDS:
        known[kind] = Known({name for (k, _, name) in rows if k == kind})
    names_by_value = {}
    for (kind, value, name) in rows:
        names_by_value.setdefault((kind, value), set()).add(name)
    figures = {"taken": 0, "left out": 0, "checked": 0, "rule": 0, "taken right": 0}
    for kind, value, header, position, samba_name in read_samba_rows(folders[SAMBA.flag]):
        name = samba_spelling(kind, samba_name, known[kind])
        # The rule measured on the names the other sources also have.
        others = [n for n in names_by_value.get((kind, value), ()) if same_code(samba_name, n)]
        if others:
            figures["checked"] += 1
            figures["rule"] += samba_rule(kind, samba_name, known[kind])[0] in others
            figures["taken right"] += name in others
        if name is None:
            figures["left out"] += 1
            continue
        figures["taken"] += 1
        add(kind, value, name, header, position, SAMBA)
    return rows, facilities, figures


def sort_key(item):
    (kind, value, name), (header, position, sources) = item
    first = min(SOURCES.index(s) for s in SOURCES if s.flag in sources)
    return KINDS.index(kind), value, HEADER_ORDER.index(header), first, position, name


def sources_expression(sources):
    return " | ".join(s.flag for s in SOURCES if s.flag in sources)


def disagreements(rows):
    """Every name that the sources give different values: name -> [(kind,
    value, sources)], by value."""
    values = {}
    for (kind, value, name), (_, _, sources) in rows.items():
        values.setdefault(name, []).append((KINDS.index(kind), value, sources))
    return {name: sorted(v) for name, v in values.items() if len(v) > 1}


def render_disagreement(name, values):
    return name + ": " + "; ".join(
        f"{KINDS[kind]} 0x{value:08X} {', '.join(s.name for s in SOURCES if s.flag in sources)}"
        for kind, value, sources in values)


def read_notes(path):
    """The committed list of disagreements: the rendered line -> its note."""
    notes = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    for line in lines:
        if not line or line.startswith("#"):
            continue
        entry, _, note = line.partition("  -- ")
        notes[entry.strip()] = note.strip()
    return notes


def render_disagreements(found, notes):
    lines = [
        "# Names that the sources of names/src/error_names.inc give different values;",
        "# generate_names.py keeps every value, with the sources that give it, and",
        "# fails when this list is not what the headers give. After \"  -- \": which",
        "# value is right, where that is known, and how it is known.",
        "",
    ]
    for name in sorted(found):
        entry = render_disagreement(name, found[name])
        note = notes.get(entry, "")
        lines.append(entry + (f"  -- {note}" if note else ""))
    return "\n".join(lines) + "\n"


def provenance(source, folder, header):
    package = debian_package(os.path.join(folder, header))
    return f"{PROVENANCE}{source.name}'s headers" + (f" (Debian {package})" if package else "") + ":"


def render(folders, rows, facilities):
    ordered = sorted(rows.items(), key=sort_key)
    counts = {}
    for (_, _, _), (header, _, _) in ordered:
        counts[header] = counts.get(header, 0) + 1
    by_source = [sum(1 for _, (_, _, sources) in ordered if s.flag in sources) for s in SOURCES]
    lines = [
        "// Generated by tools/err/generate_names.py; do not edit.",
        provenance(MINGW, folders["mingw"], "winerror.h"),
        f"// {len(ordered)} code names and {len(facilities)} facility names;",
        "// by first header: " + ", ".join(f"{h} {counts[h]}" for h in HEADER_ORDER if h in counts) + ";",
        "// by source: " + ", ".join(f"{s.name} {n}" for s, n in zip(SOURCES, by_source)) + ".",
        provenance(WINE, folders["wine"], "winerror.h"),
        provenance(SAMBA, folders["samba"], SAMBA_HEADERS[0].name),
        "",
        "// Code names: kind, value, name, the first header that gives it that",
        "// value, and the sources that do; sorted by kind, then value, then header",
        "// (a family's own before aliases), then source, then the header's order.",
        "#if defined(VEKRA_ERR_CODE_NAME)",
    ]
    lines += [f'VEKRA_ERR_CODE_NAME({kind}, 0x{value:08X}u, "{name}", "{header}", '
              f'{sources_expression(sources)})'
              for (kind, value, name), (header, _, sources) in ordered]
    lines += ["#endif", "", "// Facility names: kind of code, number, name, header.",
              "#if defined(VEKRA_ERR_FACILITY_NAME)"]
    lines += [f'VEKRA_ERR_FACILITY_NAME({kind}, {value}u, "{name}", "{header}")'
              for kind, value, header, _, name in sorted(facilities, key=lambda f: (
                  KINDS.index(f[0]), f[1], HEADER_ORDER.index(f[2]), f[3]))]
    lines += ["#endif", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for source in SOURCES:
        parser.add_argument(f"--{source.flag}-dir", help=f"the folder of {source.name}'s headers "
                            "(default: searched for)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--disagreements",
                        help=f"the list of disagreements (default: {DISAGREEMENTS} beside --output)")
    parser.add_argument("--check", action="store_true",
                        help="fail when --output or --disagreements differs from what the headers give")
    parser.add_argument("--figures", action="store_true",
                        help="say how well the spelling rule for Samba's names agrees with the others")
    args = parser.parse_args()
    # Beside the table, so that a table written elsewhere (a scratch copy to
    # compare) leaves the committed list alone.
    if args.disagreements is None:
        args.disagreements = os.path.join(os.path.dirname(os.path.abspath(args.output)), DISAGREEMENTS)
    folders = {
        MINGW.flag: find_folder(MINGW, "winerror.h", args.mingw_dir),
        WINE.flag: find_folder(WINE, "winerror.h", args.wine_dir),
        SAMBA.flag: find_folder(SAMBA, SAMBA_HEADERS[0].name, args.samba_dir),
    }
    rows, facilities, figures = read_sources(folders)
    if args.figures:
        print(f"Samba's names: {figures['taken']} taken, {figures['left out']} left out. Of the "
              f"{figures['checked']} that MinGW-w64 or Wine also have (same value, same words), the rule "
              f"alone spells {figures['rule']} as they do, and {figures['taken right']} are taken in "
              f"their spelling")
    found = disagreements(rows)
    notes = read_notes(args.disagreements) or {}
    where = ", ".join(folders.values())
    ok = write_or_check(args.output, render(folders, rows, facilities), f"the headers in {where}",
                        "generate_names", args.check, PROVENANCE)
    ok &= write_or_check(args.disagreements, render_disagreements(found, notes),
                         f"the headers in {where}", "generate_names", args.check)
    if not ok:
        sys.exit(1)


if __name__ == "__main__":
    main()
