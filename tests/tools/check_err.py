#!/usr/bin/env python3
"""Runs vekra-err on a table of inputs and checks what it prints and returns.

  check_err.py <posix|windows> <version> [--russian] <runner>... <vekra-err>

Every case runs the real program (through Wine or qemu where <runner> says
so); JSON output is read with Python's json module. The texts of Windows
depend on the system: on posix the program must say it has none, on Windows
the text output must show what the JSON output says, and a few of Wine's own
are pinned. --russian runs the cases for a Russian locale instead (Wine in
ru_RU.UTF-8): texts in Russian by default and in English with --lang en, and
a search for Cyrillic words in any case.
"""
import json
import os
import subprocess
import sys

platform, version = sys.argv[1], sys.argv[2]
russian = sys.argv[3] == "--russian"
command = sys.argv[4:] if russian else sys.argv[3:]
windows = platform == "windows"
failures = []

# errno values and the C runtime's texts differ between glibc and msvcrt.
ERRNO = {"EACCES": 13, "EIO": 5, "ENOENT": 2, "ECONNRESET": 108 if windows else 104,
         "EAGAIN": 11}
STRERROR = {"EACCES": "Permission denied", "EIO": "Input/output error",
            "ECONNRESET": "Unknown error" if windows else "Connection reset by peer"}
NO_TEXT = "(not available: Windows texts exist only on Windows)"
UNKNOWN_NAME = "unknown name (not a Windows, HRESULT, NTSTATUS, bugcheck, facility or errno name)"


def run(*arguments):
    result = subprocess.run(command + list(arguments), capture_output=True, timeout=60)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def check(condition, case, message):
    if not condition:
        failures.append(f"{' '.join(case)}: {message}")
    return condition


def run_json(*arguments, status=0):
    code, out, err = run("--json", *arguments)
    case = ("--json",) + arguments
    check(code == status, case, f"exit status {code}, not {status}; stderr: {err}")
    try:
        return json.loads(out)
    except ValueError as error:
        check(False, case, f"not JSON ({error}): {out!r}")
        return []


def expect_text(arguments, expected, status=0, stderr=""):
    code, out, err = run(*arguments)
    check(code == status, arguments, f"exit status {code}, not {status}")
    check(out == expected, arguments, f"printed\n{out}\ninstead of\n{expected}")
    check(err == stderr, arguments, f"said on stderr\n{err}\ninstead of\n{stderr}")


def kinds(document):
    return [(r.get("argument"), r["kind"], r["value"]) for r in document]


def texts_by_value(document):
    """What the JSON says the system's text of each Windows value is."""
    found = {}
    for r in document:
        for reading in (r, r.get("carries") or {}):
            if reading.get("kind") in ("windows", "hresult"):
                found[reading["value"]] = reading["text"]
    return found


def text_line(texts, value):
    if not windows:
        return NO_TEXT
    return texts.get(value) or "(none: the system has no text for it)"


def condition(name):
    return {"value": ERRNO[name], "names": [name], "errc": [ERRC[name]], "text": STRERROR[name]}


ERRC = {"EACCES": "permission_denied", "EIO": "io_error", "ECONNRESET": "connection_reset"}


def check_one_code_every_reading():
    """A number read every way it can be, in text and JSON alike."""
    arguments = ("5", "0x80070005")
    document = run_json(*arguments)
    texts = texts_by_value(document)
    denied = condition("EACCES")
    windows_5 = {"kind": "windows", "value": 5, "hex": "0x00000005", "names": ["ERROR_ACCESS_DENIED"],
                 "headers": ["winerror.h"], "text": texts.get(5) if windows else None, "condition": denied}
    expected = [
        dict(argument="5", **windows_5),
        {"argument": "5", "kind": "errno", "value": 5, "hex": "0x00000005", "names": ["EIO"],
         "errc": ["io_error"], "text": STRERROR["EIO"]},
        {"argument": "0x80070005", "kind": "hresult", "value": -2147024891, "hex": "0x80070005",
         "names": ["E_ACCESSDENIED", "COR_E_UNAUTHORIZEDACCESS", "DSERR_ACCESSDENIED"],
         "headers": ["winerror.h", "corerror.h", "dsound.h"],
         "text": texts.get(-2147024891) if windows else None,
         "severity": 1, "facility": {"value": 7, "names": ["FACILITY_WIN32"]}, "code": 5,
         "reserved": False, "customer": False, "nt": False, "condition": denied, "carries": windows_5},
    ]
    check(document == expected, arguments, f"JSON\n{document}\ninstead of\n{expected}")
    # Nobody typing 5 means a bugcheck: that reading only with --all, or where there is no other.
    every = [(r["kind"], r["value"]) for r in run_json("--all", "5")]
    check(every == [("windows", 5), ("bugcheck", 5), ("errno", 5)], ("--all", "5"), every)
    check([r["kind"] for r in run_json("0xEF")] == ["bugcheck"], ("0xEF",), "not its bugcheck reading")
    if windows:
        check(texts.get(5), arguments, "no system text for code 5")
    access = f"errno 13 (EACCES, permission_denied): {STRERROR['EACCES']}"
    expect_text(arguments, f"""5: Windows error code 5 (0x00000005)
  names      ERROR_ACCESS_DENIED (winerror.h)
  text       {text_line(texts, 5)}
  condition  {access}

5: errno value 5 (0x00000005)
  names      EIO
  errc       io_error
  text       {STRERROR['EIO']}

0x80070005: HRESULT -2147024891 (0x80070005)
  names      E_ACCESSDENIED (winerror.h), COR_E_UNAUTHORIZEDACCESS (corerror.h), DSERR_ACCESSDENIED (dsound.h)
  text       {text_line(texts, -2147024891)}
  severity   1 (failure)
  facility   7 (FACILITY_WIN32)
  code       5 (0x0005)
  condition  {access}
  carries the Windows error code 5 (0x00000005)
    names      ERROR_ACCESS_DENIED (winerror.h)
    text       {text_line(texts, 5)}
    condition  {access}
""")


def check_names_and_numbers():
    """Names in any case ask for their own kind; numbers for every kind there is."""
    arguments = ("-2147024891", "error_access_denied", "E_ACCESSDENIED", "WSAECONNRESET", "eacces",
                 "Permission_Denied", "0", "0x80090300", "11", "ECONNRESET")
    document = run_json(*arguments)
    wait = [("11", "windows", 11), ("11", "errno", 11)]
    expected = [("-2147024891", "hresult", -2147024891), ("error_access_denied", "windows", 5),
                ("E_ACCESSDENIED", "hresult", -2147024891), ("WSAECONNRESET", "windows", 10054),
                ("eacces", "errno", 13), ("Permission_Denied", "errno", 13), ("0", "windows", 0),
                ("0", "hresult", 0), ("0", "ntstatus", 0), ("0x80090300", "hresult", -2146893056), *wait,
                ("ECONNRESET", "errno", ERRNO["ECONNRESET"])]
    check(kinds(document) == expected, arguments, f"readings {kinds(document)}, not {expected}")
    by = {(r["argument"], r["kind"]): r for r in document}

    def names(argument, kind, field="names"):
        return by.get((argument, kind), {}).get(field)

    # Every name of a value, in the header's order.
    check(names("0", "windows")[:2] == ["ERROR_SUCCESS", "NO_ERROR"], arguments, names("0", "windows"))
    # Wine writes NOERROR and NTE_OP_OK as HRESULTs, MinGW-w64 as plain numbers.
    check(names("0", "hresult") == ["SEC_E_OK", "S_OK", "NOERROR", "NTE_OP_OK"], arguments, names("0", "hresult"))
    check(names("0x80090300", "hresult", "facility") == {"value": 9, "names": ["FACILITY_SSPI", "FACILITY_SECURITY"]},
          arguments, names("0x80090300", "hresult", "facility"))
    errno_11 = ["EAGAIN"] if windows else ["EAGAIN", "EWOULDBLOCK"]
    check(names("11", "errno") == errno_11, arguments, f"errno 11 is {names('11', 'errno')}, not {errno_11}")
    check(names("WSAECONNRESET", "windows", "condition") == condition("ECONNRESET"), arguments,
          names("WSAECONNRESET", "windows", "condition"))
    check(by[("0", "windows")]["condition"]["value"] == 0, arguments, "0 is not errno 0")


def check_hresult_bits():
    """Bits 29 and 30 do not stop a FACILITY_WIN32 failure from carrying its code; a success or
    another facility does, and the NT bit makes it carry an NTSTATUS instead. What it carries
    is what the library maps. The facility is the 12 bits below the NT bit; with that bit they
    are the NTSTATUS's, which no HRESULT facility name names."""
    win32 = {"value": 7, "names": ["FACILITY_WIN32"]}
    cases = {"0xC0070005": (True, False, win32, 5), "0xA0070005": (False, True, win32, 5),
             "0x90070005": (False, False, {"value": 7, "names": []}, -2147024891),
             "0x00070005": (False, False, win32, None),
             "0x80040005": (False, False, {"value": 4, "names": ["FACILITY_ITF"]}, None),
             "0xD0000022": (True, False, {"value": 0, "names": []}, -1073741790)}
    document = [r for r in run_json(*cases) if r["kind"] == "hresult"]
    check(len(document) == len(cases), tuple(cases), f"{len(document)} readings, not {len(cases)}")
    for r in document:
        reserved, customer, facility, carried = cases[r["argument"]]
        got = (r["reserved"], r["customer"], r["facility"], (r["carries"] or {}).get("value"))
        check(got == (reserved, customer, facility, carried), (r["argument"],), f"read as {got}")
        mapped = r["condition"] and r["condition"]["names"]
        check(mapped == (["EACCES"] if carried == 5 else None), (r["argument"],), f"condition {r['condition']}")


CRASH = -1073741819  # 0xC0000005, STATUS_ACCESS_VIOLATION


def maps_onto(value, names):
    """What the JSON says an NTSTATUS maps onto: on Windows the system's Windows code, elsewhere
    nothing, and says so."""
    if not windows:
        return {"mapping": "unsupported", "maps_onto": None}
    return {"mapping": "available", "maps_onto": {"value": value, "names": names}}


def check_windows_numbers():
    """Every kind of Windows number, each read the one way that makes sense: the readings an
    argument gets, the names of the first with their headers, and what it carries."""
    # argument: [(kind, value)], names and headers of the first reading, what that carries
    # ((kind, value, names) or None).
    cases = {
        "-1073741819": ([("ntstatus", CRASH)], ["STATUS_ACCESS_VIOLATION"], ["ntstatus.h"], None),
        "3221225477": ([("ntstatus", CRASH)], ["STATUS_ACCESS_VIOLATION"], ["ntstatus.h"], None),
        "0xC0000005": ([("ntstatus", CRASH)], ["STATUS_ACCESS_VIOLATION"], ["ntstatus.h"], None),
        "status_access_violation": ([("ntstatus", CRASH)], ["STATUS_ACCESS_VIOLATION"], ["ntstatus.h"], None),
        # A breakpoint, a warning: read because it has a name.
        "0x80000003": ([("hresult", -2147483645), ("ntstatus", -2147483645)], [], [], None),
        "0xD0000022": ([("hresult", -805306334)], [], [],
                       ("ntstatus", -1073741790, ["STATUS_ACCESS_DENIED"])),
        "0xEF": ([("bugcheck", 239)], ["CRITICAL_PROCESS_DIED"], ["bugcodes.h"], None),
        "CRITICAL_PROCESS_DIED": ([("bugcheck", 239)], ["CRITICAL_PROCESS_DIED"], ["bugcodes.h"], None),
        "NERR_UserNotFound": ([("windows", 2221)], ["NERR_UserNotFound"], ["lmerr.h"], None),
        "12002": ([("windows", 12002)], ["ERROR_INTERNET_TIMEOUT", "ERROR_WINHTTP_TIMEOUT"],
                  ["wininet.h", "winhttp.h"], None),
        "0x8024402C": ([("hresult", -2145107924)], ["WU_E_PT_WINHTTP_NAME_NOT_RESOLVED"], ["wuerror.h"], None),
        # A C++ exception's code: the customer bit, no name.
        "0xE06D7363": ([("ntstatus", -529697949)], [], [], None),
        # A carried code with no reading of its own is still carried.
        "0x8007FFFF": ([("hresult", -2146959361)], [], [], ("windows", 65535, [])),
        "FACILITY_WIN32": ([("hresult_facility", 7)], ["FACILITY_WIN32"], ["winerror.h"], None),
        # A facility winerror.h does not name.
        "0x887A0005": ([("hresult", -2005270523)], ["DXGI_ERROR_DEVICE_REMOVED"], ["winerror.h"], None),
        "FACILITY_DXGI": ([("hresult_facility", 0x87A)], ["FACILITY_DXGI"], ["vekra-err's own table"], None),
        "facility_debugger": ([("ntstatus_facility", 1)], ["FACILITY_DEBUGGER"], ["ntstatus.h"], None),
        # Names MinGW-w64 lacks say their source; the family's own name first.
        "740": ([("windows", 740)], ["ERROR_ELEVATION_REQUIRED", "ERROR_TAPI_CONFIGURATION"],
                ["Wine's winerror.h", "raserror.h"], None),
        "3017": ([("windows", 3017)], ["ERROR_FAIL_REBOOT_REQUIRED"], ["Samba's werror_gen.h"], None),
        # Where the sources disagree, each value finds the name.
        "0xC000042E": ([("ntstatus", -1073740754)], ["STATUS_PKU2U_CERT_FAILURE"], ["ntstatus.h"], None),
        "0xC000042F": ([("ntstatus", -1073740753)], ["STATUS_PKU2U_CERT_FAILURE"], ["Wine's ntstatus.h"], None),
        # setupapi.h's codes carry the customer bit and are Windows codes.
        "0xE0000228": ([("windows", 0xE0000228), ("ntstatus", -536870360)], ["ERROR_NO_COMPAT_DRIVERS"],
                       ["setupapi.h"], None),
    }
    document = run_json(*cases)
    for argument, (readings, names, headers, carried) in cases.items():
        mine = [r for r in document if r["argument"] == argument]
        got = [(r["kind"], r["value"]) for r in mine]
        if not check(got == readings, (argument,), f"readings {got}, not {readings}"):
            continue
        first = mine[0]
        if names or headers:
            check((first["names"], first["headers"]) == (names, headers), (argument,),
                  f"names {first['names']} from {first['headers']}")
        inner = first.get("carries")
        if carried:
            check(inner and (inner["kind"], inner["value"], inner["names"]) == carried, (argument,),
                  f"carries {inner}")
    by = {r["argument"]: r for r in document}
    # The breakpoint's names are an NTSTATUS's, not an HRESULT's.
    breakpoint_names = [r["names"] for r in document if r["argument"] == "0x80000003"]
    check(breakpoint_names == [[], ["STATUS_BREAKPOINT"]], ("0x80000003",), breakpoint_names)
    crash = by["0xC0000005"]
    check((crash["severity"], crash["facility"], crash["code"], crash["customer"], crash["reserved"]) ==
          (3, {"value": 0, "names": []}, 5, False, False), ("0xC0000005",), crash)
    mapped = {"mapping": crash["mapping"], "maps_onto": crash["maps_onto"] and
              {"value": crash["maps_onto"]["value"], "names": crash["maps_onto"]["names"]}}
    check(mapped == maps_onto(998, ["ERROR_NOACCESS"]), ("0xC0000005",), mapped)
    # What HRESULT_FROM_NT carries maps onto the Windows code, and so onto the portable condition.
    denied = by["0xD0000022"]["carries"]
    if windows:
        check(denied["maps_onto"]["value"] == 5 and denied["maps_onto"]["condition"] == condition("EACCES"),
              ("0xD0000022",), denied["maps_onto"])
    else:
        check(denied["mapping"] == "unsupported" and denied["maps_onto"] is None, ("0xD0000022",), denied)
    exception = by["0xE06D7363"]
    check((exception["customer"], exception["facility"]["value"], exception["code"]) == (True, 0x6D, 0x7363),
          ("0xE06D7363",), exception)
    check(by["FACILITY_WIN32"]["failures"] == {"first": "0x80070000", "last": "0x8007FFFF"},
          ("FACILITY_WIN32",), by["FACILITY_WIN32"])
    check(by["facility_debugger"]["failures"] == {"first": "0xC0010000", "last": "0xC001FFFF"},
          ("facility_debugger",), by["facility_debugger"])
    check(by["0x887A0005"]["facility"] == {"value": 0x87A, "names": ["FACILITY_DXGI"]}, ("0x887A0005",),
          by["0x887A0005"]["facility"])


def check_crash_code_text():
    """The crash code as a person reads it; the same texts as the JSON says."""
    document = run_json("0xC0000005")
    ntdll = document[0]["text"]
    text = ntdll if ntdll else ("(none: the system has no text for it)" if windows else NO_TEXT)
    if windows:
        inner = document[0]["maps_onto"]
        mapping = f"""  maps onto the Windows error code 998 (0x000003E6)
    names      ERROR_NOACCESS (winerror.h)
    text       {inner["text"] or "(none: the system has no text for it)"}
    condition  errno 13 (EACCES, permission_denied): {STRERROR['EACCES']}
"""
    else:
        mapping = "  maps onto  (not available: the mapping onto Windows codes exists only on Windows)\n"
    expect_text(("0xC0000005",), f"""0xC0000005: NTSTATUS -1073741819 (0xC0000005)
  names      STATUS_ACCESS_VIOLATION (ntstatus.h)
  text       {text}
  severity   3 (error)
  facility   0 (no name)
  code       5 (0x0005)
{mapping}""")
    code, out, _ = run("CRITICAL_PROCESS_DIED", "FACILITY_WIN32")
    check(code == 0 and out == """CRITICAL_PROCESS_DIED: bugcheck code 239 (0x000000EF)
  names      CRITICAL_PROCESS_DIED (bugcodes.h)

FACILITY_WIN32: HRESULT facility 7 (0x0007)
  names      FACILITY_WIN32 (winerror.h)
  failures   0x80070000 to 0x8007FFFF
""", ("CRITICAL_PROCESS_DIED", "FACILITY_WIN32"), out)


def check_facility_and_flags_lines():
    """The flags line names exactly the bits that are set, for HRESULTs and NTSTATUS alike; the
    facility line of an HRESULT with the NT bit says whose facility it is."""
    cases = {"0x80070005": ("7 (FACILITY_WIN32)", None), "0xC0070005": ("7 (FACILITY_WIN32)", "reserved bit 30"),
             "0xA0070005": ("7 (FACILITY_WIN32)", "customer bit 29"),
             "0xD0000022": ("0 (of the NTSTATUS it carries)", "reserved bit 30, NT bit 28 (HRESULT_FROM_NT)"),
             "0xF0000022": ("0 (of the NTSTATUS it carries)",
                            "reserved bit 30, customer bit 29, NT bit 28 (HRESULT_FROM_NT)"),
             "0x90070005": ("7 (of the NTSTATUS it carries)", "NT bit 28 (HRESULT_FROM_NT)"),
             "0xE06D7363": ("109 (no name)", "customer bit 29")}
    for argument, (facility, flags) in cases.items():
        code, out, _ = run(argument)
        first = out.split("\n\n")[0]
        lines = [line for line in first.splitlines() if line.startswith(("  facility ", "  flags "))]
        expected = [f"  facility   {facility}"] + ([f"  flags      {flags}"] if flags else [])
        check(code == 0 and lines == expected, (argument,), f"facility and flags lines {lines}, not {expected}")


def check_search_lists_each_value_once():
    """A value with several matching names is one line of the search."""
    document = run_json("--search", "_timeout")
    values = [(r["kind"], r["value"]) for r in document]
    check(("windows", 12002) in values and len(values) == len(set(values)), ("--search", "_timeout"), values)
    timeout = next((r for r in document if r["value"] == 12002), {})
    check(timeout.get("names") == ["ERROR_INTERNET_TIMEOUT", "ERROR_WINHTTP_TIMEOUT"], ("--search", "_timeout"),
          timeout)
    code, out, _ = run("--search", "STATUS_ACCESS_VIOLATION")
    check(code == 0 and out.startswith("-1073741819 (0xC0000005) NTSTATUS STATUS_ACCESS_VIOLATION"),
          ("--search", "STATUS_ACCESS_VIOLATION"), out)


def check_no_reading():
    """A value without a reading fails alone: the others still print, exit status 1."""
    arguments = ("eio", "65535", "0x7FFF0000")
    why = "no reading (no Windows code with a name, text or portable condition, no HRESULT, NTSTATUS, bugcheck code or errno value)"
    stderr = f"vekra-err: '65535': {why}\nvekra-err: '0x7FFF0000': {why}\n"
    expect_text(arguments, f"""eio: errno value 5 (0x00000005)
  names      EIO
  errc       io_error
  text       {STRERROR['EIO']}
""", status=1, stderr=stderr)
    check(kinds(run_json(*arguments, status=1)) == [("eio", "errno", 5)], arguments, "JSON readings")


def check_bad_input():
    """Arguments that are no code: one line each, nothing on stdout, exit status 2."""
    out_of_range = "out of the 32-bit range (-2147483648 to 4294967295, or 0x0 to 0xFFFFFFFF)"
    unknown = UNKNOWN_NAME
    bad = {"12x": "not a number", "0x": "not a number (hexadecimal digits after 0x)",
           "0xG": "not a number (hexadecimal digits after 0x)",
           "5a": "not a number (bare hexadecimal is read at 8 digits, as logs print it; write 0x before fewer)",
           "C000005": "not a number (bare hexadecimal is read at 8 digits, as logs print it; write 0x before fewer)",
           "4294967296": out_of_range, "-2147483649": out_of_range,
           "18446744073709551621": out_of_range, "0x100000000": out_of_range,
           "hr=": "no code in it"}
    stderr = "".join(f"vekra-err: '{argument}': {why}\n" for argument, why in bad.items())
    expect_text(("5", "NO_SUCH_NAME") + tuple(bad) + ("0x80070005",), "", status=2, stderr=stderr)
    # An unknown name is read as a number without a reading is: the others are still
    # read, status 1. A longer or shorter word is no name (E_FAILED, ERROR_ACCESS), nor are
    # the range markers.
    unknown_names = ("NO_SUCH_NAME", "ERROR_ACCESS", "no such", "WSABASEERR", "NERR_BASE", "E_FAILED")
    expect_text(unknown_names + ("0xEF",), """0xEF: bugcheck code 239 (0x000000EF)
  names      CRITICAL_PROCESS_DIED (bugcodes.h)
""", status=1, stderr="".join(f"vekra-err: '{name}': {unknown}\n" for name in unknown_names))
    # The limits themselves are values.
    code, out, _ = run("4294967295", "-2147483648", "0xffffffff")
    check(code == 0 and out.count("HRESULT -1 (0xFFFFFFFF)") == 2 and "HRESULT -2147483648 (0x80000000)" in out,
          ("limits",), out)
    # A long argument is quoted by its first 80 characters, whatever their
    # length in bytes; control characters and bytes that are no UTF-8 become ?.
    long = "Ж" * 16000
    expect_text((long,), "", status=1, stderr=f"vekra-err: '{'Ж' * 80}'... (32000 bytes): {unknown}\n")
    expect_text(("a\tb",), "", status=1, stderr=f"vekra-err: 'a?b': {unknown}\n")


def check_pasted_input():
    """Codes as logs print them read as the code itself; bare hexadecimal says so."""
    same = {"0x80070005": ["hr=0x80070005,", "(0x80070005)", "[0X80070005]", "HRESULT: 0x80070005.",
                           "'0x80070005'", "{0x80070005};"],
            "5": ["error 5", "code:5", "Error code: 5", "+5", "0X5", "status=5", "exit code 5"],
            "E_ACCESSDENIED": ["\"E_ACCESSDENIED\"", "hr=E_ACCESSDENIED", "error e_accessdenied"]}
    # One run for all: each form reads as its code does alone.
    alone = {code: [(r["kind"], r["value"]) for r in run_json(code)] for code in same}
    expected = [reading for code, forms in same.items() for _ in forms for reading in alone[code]]
    pasted = [form for forms in same.values() for form in forms]
    document = run_json(*pasted)
    got = [(r["kind"], r["value"]) for r in document]
    check(got == expected and all("read_as" not in r for r in document), tuple(pasted), f"read as {got}")
    document = run_json("C0000005", "80070005")
    hexadecimal = {(r["argument"], r["value"]) for r in document if r.get("read_as") == "hexadecimal"}
    check(hexadecimal == {("C0000005", -1073741819), ("80070005", -2147024891)}, ("C0000005", "80070005"),
          f"read as hexadecimal: {hexadecimal}")
    code, out, _ = run("8024402C")
    check(code == 0 and out.startswith("8024402C (hexadecimal): HRESULT -2145107924 (0x8024402C)\n"),
          ("8024402C",), out)
    # Both readings of 8 decimal digits beginning with 9: 90000001 is a
    # decimal value with no reading, and as hexadecimal a failure HRESULT.
    both = run_json("90000001")
    check([(r["value"], r.get("read_as")) for r in both if r["kind"] == "hresult"] == [(-1879048191, "hexadecimal")],
          ("90000001",), both)
    decimal = run_json("80000005")
    check(all(r.get("read_as") == "hexadecimal" or r["value"] == 80000005 for r in decimal), ("80000005",), decimal)


def check_standard_input():
    """'-' reads codes from standard input, several on a line, where it stands."""
    lines = "5 0x80070005\r\n  hr=0x80004005,  error 2\n\nE_FAIL"
    result = subprocess.run(command + ["--json", "1", "-", "13"], input=lines.encode(), capture_output=True,
                            timeout=60)
    document = json.loads(result.stdout.decode())
    got = [(r["argument"], r["kind"], r["value"]) for r in document]
    alone = run_json("1", "5", "0x80070005", "0x80004005", "2", "E_FAIL", "13")
    expected = [(r["argument"], r["kind"], r["value"]) for r in alone]
    check(result.returncode == 0 and got == expected, ("-",), f"{result.returncode}: {got}")
    # A "-" before "--" reads standard input; after it, a code may start with "-".
    result = subprocess.run(command + ["--json", "-", "--", "-5"], input=b"E_FAIL\n", capture_output=True,
                            timeout=60)
    got = [(r["argument"], r["value"]) for r in json.loads(result.stdout.decode() or "[]")]
    expected = [(r["argument"], r["value"]) for r in run_json("E_FAIL", "--", "-5")]
    check(result.returncode == 0 and got == expected, ("-", "--", "-5"), f"{result.returncode}: {got}")
    # Standard input is answered as it is read: a line that is no code is refused on its own
    # (status 2), what came before it is already printed.
    result = subprocess.run(command + ["--json", "-"], input=b"5\n6 5a\n", capture_output=True, timeout=60)
    got = [(r["argument"], r["kind"]) for r in json.loads(result.stdout.decode() or "[]")]
    check(result.returncode == 2 and got == [(r["argument"], r["kind"]) for r in run_json("5", "6")] and
          result.stderr.decode() ==
          "vekra-err: '5a': not a number (bare hexadecimal is read at 8 digits, as logs print it; "
          "write 0x before fewer) (line 2 of standard input)\n", ("-", "5a"), (result.returncode, got, result.stderr))


PHRASES = {"windows": "Windows error code", "hresult": "HRESULT", "ntstatus": "NTSTATUS",
           "bugcheck": "bugcheck code", "errno": "errno value"}


def short_line(r):
    """A reading as a search or a scan lists it, from its JSON."""
    line = f"{r['value']} ({r['hex']}) {PHRASES[r['kind']]} {', '.join(r['names']) or '(no name)'}"
    if r["kind"] == "errno":
        line += f" ({', '.join(r['errc'])})"
    if r.get("text") is not None:
        line += ": " + r["text"].replace("\r", " ").replace("\n", " ")
    return line


SCAN_LOG = (b"2026-12-20 10:15:03 [setup] CreateFile failed: error 5 (hr=0x80070005)\n"
            b"plain line 12345 at 10:15:04, pid 2026, commit deadbeef\r\n"
            b"\xff\xfe bytes that are no UTF-8, then E_FAIL\r\n"
            b"done: ERROR_FILE_NOT_FOUND")


OWN_HEADERS = ("winerror.h", "ntstatus.h", "bugcodes.h")


def one_line(r):
    """A reading as --scan shows it by default, from its JSON: the kind, the value, its own
    header's names, what it carries, the aliases of other headers, and a text."""
    hexadecimal = r["kind"] in ("hresult", "ntstatus", "bugcheck")
    headers = r.get("headers") or [None] * len(r["names"])
    own = [n for n, h in zip(r["names"], headers) if h is None or h in OWN_HEADERS]
    aliases = [n for n, h in zip(r["names"], headers) if not (h is None or h in OWN_HEADERS)]
    text = r.get("text")
    inner = r.get("carries") if r["kind"] == "hresult" else r.get("maps_onto")
    if r["kind"] == "hresult" and inner:
        win32 = inner["kind"] == "windows"
        value = str(inner["value"]) if win32 else inner["hex"]
        name = f" {inner['names'][0]}" if inner["names"] else ""
        own.append(f"{'HRESULT_FROM_WIN32' if win32 else 'HRESULT_FROM_NT'}({value}{name})")
    if text is None and inner and r["kind"] in ("hresult", "ntstatus"):
        text = inner.get("text")
    names = own + aliases
    line = f"{PHRASES[r['kind']]} {r['hex'] if hexadecimal else r['value']} {', '.join(names) or '(no name)'}"
    if r["kind"] == "errno":
        line += f" ({', '.join(r['errc'])})"
    if text is not None:
        line += ": " + text.replace("\r", " ").replace("\n", " ")
    return line


# Lines of logs people paste, and what --scan must read in each: (token, kind, hex, label).
SCAN_LINES = [
    ("2026-12-20\t10:15:07:389\t 912\t1a2c\tHandler\tFATAL: UH: 0x80070bc9: Failed to install",
     [("0x80070bc9", "hresult", "0x80070BC9", None)]),
    ("The bugcheck was: 0x0000001a (0x0000000000041790, 0xfffffa8000c0d2b0, 0x000000000000ffff).",
     [("0x0000001a", "bugcheck", "0x0000001A", "bugcheck was")]),
    ('<Data Name="BugcheckCode">26</Data>', [("26", "bugcheck", "0x0000001A", "bugcheck code")]),
    ('"ExitCode": 3221225477,', [("3221225477", "ntstatus", "0xC0000005", "exit code")]),
    ("The process exited with code - 1073740791", [("-1073740791", "ntstatus", "0xC0000409", "exited with code")]),
    ("worker 4211 crashed 3221225477", [("3221225477", "ntstatus", "0xC0000005", None)]),
    ("worker exit code 1", [("1", "windows", "0x00000001", "exit code")]),
    ("stop code 0xEF", [("0xEF", "bugcheck", "0x000000EF", "stop code")]),
    ("hresult 5", [("5", "hresult", "0x00000005", "hresult")]),
    ("setup rc=5", [("5", "windows", "0x00000005", "rc")]),
    ("GetLastError()=87 after 3 tries", [("87", "windows", "0x00000057", "last error")]),
    ("call failed -E_FAIL", [("E_FAIL", "hresult", "0x80004005", None)]),
    ("open: errno 2", [("2", "errno", "0x00000002", "errno")]),
    ("Error 0x80070005: Access is denied.", [("0x80070005", "hresult", "0x80070005", "error")]),
    ("Error 5: denied", [("5", "windows", "0x00000005", "error")]),
    ("error 65535", [("65535", "windows", "0x0000FFFF", "error")]),
    ("status 0xC0000022", [("0xC0000022", "ntstatus", "0xC0000022", "status")]),
    ("warning 0x80000003 hit", [("0x80000003", "ntstatus", "0x80000003", None)]),
    ("hr=0x80070005L then 0xC0000005UL, error 5u", [("0x80070005L", "hresult", "0x80070005", "hr"),
                                                   ("0xC0000005UL", "ntstatus", "0xC0000005", None),
                                                   ("5u", "windows", "0x00000005", "error")]),
    # ReportingEvents.log: an HRESULT as 8 digits in a field of its own.
    ("{7A1C3D2E-0000-0000-0000-000000000000}\t2026-12-20 10:15:07:389-0800\t1\t181\t101\t0\t80240022\tFailure",
     [("80240022", "hresult", "0x80240022", None)]),
    ("commit 8024402c", [("8024402c", "hresult", "0x8024402C", None)]),
    # setupapi.h's codes carry the customer bit and are Windows codes, an installer's exit code too.
    ("SetupDiInstallDevice failed 0xE0000228", [("0xE0000228", "windows", "0xE0000228", "failed")]),
    ("The installer exited with code 0xE0000228", [("0xE0000228", "windows", "0xE0000228", "exited with code")]),
]
# Lines nothing of which is a code a person wants explained.
QUIET_LINES = [
    "Disposition 0x1, flags 0x00000010, 5 files",
    "status column 0x00000000 and exit(0x00000000) and hr=0",
    "pointer @0x80268ee0 and keywords 0x8000000000000000 and 0x80000000deadbeef",
    "MSB3073: The command failed; E_FAILED is no name, nor Windows",
    "version 10.0.19041.1 at 2026-12-20 10:15:03; 8.0.50727.4927",
    "{3F2504E0-4F89-11D3-9A0C-0305E82C3301} C:\\Temp\\80070005\\x /tmp/3221225477/y",
    "offset 0x80001000, thread id 0x8007000E, pid 3221225477, PID=80070005, count 3221225477",
    "line 12, column 34, 1234567890 bytes, build 19041, session 99999999, commit deadbeef",
    "the wait was interrupted, errors ignored",
    "after a word longer than any label_errorxxxxxxxxxxxxxxxxxxxxxxxxxx 5, and a_name_error 6",
]


def scan_json(log, *options):
    result = subprocess.run(command + ["--json", *options, "--scan"], input=log, capture_output=True, timeout=120)
    return result.returncode, [json.loads(line) for line in result.stdout.decode().splitlines()]


def check_scan_reads_as_a_person_would():
    """Each line of a log gets the reading its words and form say, one per token; noise stays
    quiet. One run over all the lines."""
    lines = [line for line, _ in SCAN_LINES] + QUIET_LINES
    code, found = scan_json("\n".join(lines).encode() + b"\n")
    got = {}
    for f in found:
        readings = f["readings"]
        check(len(readings) == 1, (lines[f["line"] - 1],), f"{len(readings)} readings, not 1")
        got.setdefault(f["line"], []).append((f["token"], readings[0]["kind"], readings[0]["hex"], f.get("label")))
    for number, (line, expected) in enumerate(SCAN_LINES, 1):
        read = got.pop(number, [])
        check(read == expected, (line,), f"read as {read}, not {expected}")
    for number, line in enumerate(QUIET_LINES, len(SCAN_LINES) + 1):
        check(number not in got, (line,), f"read as {got.get(number)}")
    check(code == 0, ("--scan",), f"exit status {code}")
    # --all: every reading of every token, the quiet ones too.
    code, found = scan_json(b"Error 5: denied, status 0x00000000\n", "--all")
    got = [(f["token"], [r["kind"] for r in f["readings"]]) for f in found]
    check(got == [("5", ["windows", "bugcheck", "errno"]), ("0x00000000", ["windows", "hresult", "ntstatus", "bugcheck"])],
          ("--all", "--scan"), got)


def check_scan_encodings():
    """UTF-8 with and without its mark, UTF-16 with a mark and UTF-16LE without: the same codes,
    the column counted in characters of the text."""
    text = "Ошибка: hr=0x80070005\r\nновая строка, error 5\r\n"
    expected = [(1, 12, "0x80070005"), (2, 21, "5")]
    for name, data in (("UTF-8", text.encode()), ("UTF-8 with its mark", b"\xef\xbb\xbf" + text.encode()),
                       ("UTF-16LE with its mark", b"\xff\xfe" + text.encode("utf-16-le")),
                       ("UTF-16BE with its mark", b"\xfe\xff" + text.encode("utf-16-be")),
                       ("UTF-16LE", "Error: hr=0x80070005\r\nline two, error 5\r\n".encode("utf-16-le"))):
        code, found = scan_json(data)
        got = [(f["line"], f["column"], f["token"]) for f in found]
        want = expected if name != "UTF-16LE" else [(1, 11, "0x80070005"), (2, 17, "5")]
        check(code == 0 and got == want, ("--scan", name), got)
    # The text of a UTF-16 log is printed as UTF-8.
    result = subprocess.run(command + ["--scan"], input=b"\xff\xfe" + text.encode("utf-16-le"),
                            capture_output=True, timeout=60)
    check(result.stdout.decode().startswith("Ошибка: hr=0x80070005\r\n  => 0x80070005: HRESULT"), ("--scan", "UTF-16"),
          result.stdout[:80])


def check_scan_streams():
    """Each line is answered as soon as it is read, before the input ends (tail -f)."""
    import selectors
    process = subprocess.Popen(command + ["--scan"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        process.stdin.write(b"step failed, error 5\n")
        process.stdin.flush()
        selector = selectors.DefaultSelector()
        selector.register(process.stdout, selectors.EVENT_READ)
        answer = b""
        while b"=> 5:" not in answer and selector.select(timeout=60):
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                break
            answer += chunk
        check(b"  => 5: Windows error code 5 ERROR_ACCESS_DENIED" in answer, ("--scan", "a pipe"),
              f"printed {answer!r} before the input ended")
    finally:
        process.stdin.close()
        process.wait(timeout=60)
        process.stdout.close()
        process.stderr.close()


SCAN_LOG = (b"2026-12-20 10:15:03 [setup] CreateFile failed: error 5 (hr=0x80070005)\n"
            b"plain line 12345 at 10:15:04, pid 2026, commit deadbeef\r\n"
            b"\xff\xfe bytes that are no UTF-8, then E_FAIL\r\n"
            b"done: ERROR_FILE_NOT_FOUND")


def check_scan():
    """--scan prints the log as it came, each line with codes followed by their readings."""
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "setup.log")
        with open(path, "wb") as f:
            f.write(SCAN_LOG)
        # Each code found is followed by the one-line form of the reading it most likely has.
        def reading(token, kind):
            return [{key: value for key, value in r.items() if key != "argument"}
                    for r in run_json(token) if r["kind"] == kind]

        def after(token, kind, end=b"\n"):
            return b"".join(f"  => {token}: {one_line(r)}".encode() + end for r in reading(token, kind))
        lines = SCAN_LOG.split(b"\n")
        expected = (lines[0] + b"\n" + after("5", "windows") + after("0x80070005", "hresult") + lines[1] + b"\n" +
                    lines[2] + b"\n" + after("E_FAIL", "hresult", b"\r\n") + lines[3] + b"\n" +
                    after("ERROR_FILE_NOT_FOUND", "windows"))
        for arguments, stdin in (((path,), None), ((), SCAN_LOG), (("-",), SCAN_LOG)):
            result = subprocess.run(command + ["--scan", *arguments], input=stdin, capture_output=True,
                                    timeout=60)
            case = ("--scan",) + arguments
            check(result.returncode == 0 and result.stdout == expected, case,
                  f"{result.returncode}: printed\n{result.stdout}\ninstead of\n{expected}")
        result = subprocess.run(command + ["--json", "--scan", path], capture_output=True, timeout=60)
        found = [json.loads(line) for line in result.stdout.decode().splitlines()]
        got = [(f["line"], f["column"], f["token"], f.get("label"), f["readings"]) for f in found]
        check(result.returncode == 0 and got == [(1, 54, "5", "error", reading("5", "windows")),
                                                 (1, 60, "0x80070005", "hr", reading("0x80070005", "hresult")),
                                                 (3, 34, "E_FAIL", None, reading("E_FAIL", "hresult")),
                                                 (4, 7, "ERROR_FILE_NOT_FOUND", None,
                                                  reading("ERROR_FILE_NOT_FOUND", "windows"))],
              ("--json", "--scan"), got)
        # --all: each reading of a code on a line of its own, as a search lists it.
        result = subprocess.run(command + ["--all", "--scan"], input=b"error 5\n", capture_output=True, timeout=60)
        expected = b"error 5\n" + b"".join(f"  => 5: {short_line(r)}\n".encode() for r in run_json("--all", "5"))
        check(result.returncode == 0 and result.stdout == expected, ("--all", "--scan"), result.stdout)
        # A line far longer than the window, a word longer than it, and no code at all: status 1.
        with open(path, "wb") as f:
            f.write(b"x" * 1_000_000 + b" 0xC0000005 " + b"y" * 1_000_000 + b" 0x80070005L\n" +
                    b"Z" * 200_000 + b"0x80070005 then error 5\n")
        result = subprocess.run(command + ["--json", "--scan", path], capture_output=True, timeout=60)
        check(result.returncode == 0 and [(f["line"], f["column"]) for f in map(json.loads, result.stdout.splitlines())] ==
              [(1, 1_000_002), (1, 2_000_014), (2, 200_023)], ("--scan", "a long line"), result.stdout[:300])
        result = subprocess.run(command + ["--scan", path], capture_output=True, timeout=60)
        check(result.returncode == 0 and result.stdout.startswith(b"x" * 1_000_000 + b" 0xC0000005 ") and
              result.stdout.count(b"\n  => ") == 3 and len(result.stdout.splitlines()) == 5,
              ("--scan", "a long line, as text"), result.stdout[-300:])
        result = subprocess.run(command + ["--scan"], input=b"no codes here, 12 of 2026\n", capture_output=True,
                                timeout=60)
        check(result.returncode == 1 and result.stdout == b"no codes here, 12 of 2026\n" and
              result.stderr == b"vekra-err: no code found\n", ("--scan", "no code"), result)
        missing = os.path.join(folder, "missing.log")
        code, out, err = run("--scan", missing)
        check(code == 2 and not out and err.startswith(f"vekra-err: '{missing}': cannot read it ("),
              ("--scan", "missing"), err)


def check_usage():
    see = " (see vekra-err --help)"
    not_a_language = ("not a language for --lang (a tag such as ru, a locale name such as ru-RU, or a Windows "
                      "language id such as 0x0419)")
    for arguments, message in [((), "no code given" + see), (("--bogus", "5"), "'--bogus': unknown option" + see),
                               (("5", "--lang"), "'--lang': needs a language" + see),
                               (("--lang", "xx", "5"), "'xx': " + not_a_language),
                               (("--lang=0x10000", "5"), "'0x10000': " + not_a_language),
                               (("--lang", "0xFFFF", "5"), "'0xFFFF': " + not_a_language),
                               (("--lang", "0", "5"), "'0': " + not_a_language),
                               (("--lang", "xx-YY", "5"), "'xx-YY': " + not_a_language),
                               (("--search",), "'--search': needs at least one word"),
                               (("--search", " "), "' ': no word in it"),
                               (("--scan", "a.log", "b.log"), "'b.log': --scan reads one file"),
                               (("--scan", "--search", "x"), "'--scan': not with --search"),
                               (("--lang=", "5"), "'': " + not_a_language),
                               (("--lang", "+1033", "5"), "'+1033': " + not_a_language)]:
        expect_text(arguments, "", status=2, stderr="vekra-err: " + message + "\n")
    if not windows:
        # A neutral language id (no sublanguage) names no locale.
        expect_text(("--lang", "0x0019", "5"), "", status=2, stderr="vekra-err: '0x0019': " + not_a_language + "\n")
    expect_text(("--", "-"), "", status=1, stderr="vekra-err: '-': " + UNKNOWN_NAME + "\n")
    code, out, err = run("--help")
    check(code == 0 and out.startswith("Usage: vekra-err") and "--search" in out and not err, ("--help",), out)
    document = run_json("--help")
    check(document == {"program": "vekra-err", "help": out}, ("--json", "--help"), document)
    expect_text(("5", "--version"), f"vekra-err {version}\n")
    check(run_json("--version") == {"program": "vekra-err", "version": version}, ("--json", "--version"), "")
    expect_text(("--", "--json"), "", status=1,
                stderr=f"vekra-err: '--json': {UNKNOWN_NAME}\n")
    code, out, _ = run("-5", "--", "-0x5")
    check(code == 0 and out.count("HRESULT -5 (0xFFFFFFFB)") == 2, ("-5", "--", "-0x5"), out)
    # An output that cannot be written is an error of its own.
    with open("/dev/full", "wb") as full:
        result = subprocess.run(command + ["5"], stdout=full, stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 2 and result.stderr.decode().endswith("vekra-err: cannot write the output\n"),
          (">/dev/full",), result)


def check_search():
    code, out, _ = run("--search", "ACCESS", "denied")
    lines = out.splitlines()
    check(code == 0 and lines and lines[0].startswith("5 (0x00000005) Windows error code ERROR_ACCESS_DENIED"),
          ("--search",), out)
    if windows:
        check(any(line.startswith("-2147024891 (0x80070005) HRESULT E_ACCESSDENIED") for line in lines),
              ("--search",), out)
    # A word matches a whole word of a name or a text, or a name whole: "is" is no word of
    # COMADMIN_E_REGISTRY_ACCESSDENIED, "elevation" one of ERROR_ELEVATION_REQUIRED's.
    for words, present, absent in ((["access", "is", "denied"], [], ["COMADMIN_E_REGISTRY_ACCESSDENIED"]),
                                   (["elevation"], ["STATUS_ELEVATION_REQUIRED"], []),
                                   (["usernotfound"], [], ["NERR_UserNotFound"]),
                                   (["user", "NOT", "found"], ["NERR_UserNotFound"], []),
                                   (["e_accessdenied"], ["E_ACCESSDENIED"], [])):
        code, out, _ = run("--search", *words)
        names = {name for r in (json.loads(run("--json", "--search", *words)[1]) if code == 0 else [])
                 for name in r["names"]}
        check(all(n in names for n in present) and not any(n in names for n in absent), ("--search", *words),
              sorted(names)[:20])
    document = run_json("--search", "permission_denied")
    # Wine spells MinGW-w64's CO_E_LAUNCH_PERMSSION_DENIED right too.
    check([(r["kind"], r["value"]) for r in document] == [("hresult", -2147467237), ("errno", 13)],
          ("--search", "permission_denied"),
          document)
    expect_text(("--search", "access", "zzqqzz"), "", status=1, stderr="vekra-err: no code matches\n")
    check(run_json("--search", "zzqqzz", status=1) == [], ("--search", "zzqqzz"), "not []")


def check_languages():
    """--lang en gives English texts; elsewhere than Windows it changes nothing. Locale names
    are taken as people write them."""
    english = run_json("--lang", "en", "2", "ERROR_ACCESS_DENIED")
    default = run_json("2", "ERROR_ACCESS_DENIED")
    for name in ("en-US", "en_US", "EN-us", "en_US.UTF-8", "0x0409", "1033"):
        check(run_json("--lang", name, "2", "ERROR_ACCESS_DENIED") == english, ("--lang", name), "not English")
    for name in ("ru-RU", "ru_RU", "pt-BR", "de-DE", "0x0419", "ru_RU@cyrillic"):
        code, _, err = run("--lang", name, "2")
        check(code == 0 and not err, ("--lang", name), err)
    if windows:
        # Wine has these texts in every locale; a search folds Polish case.
        for name in ("ru-RU", "ru_RU.UTF-8"):
            text = run_json("--lang", name, "2")[0]["text"]
            check(text == "Файл не найден", ("--lang", name, "2"), text)
        code, out, _ = run("--lang", "pl", "--search", "DOSTĘPU")
        check(code == 0 and "5 (0x00000005) Windows error code ERROR_ACCESS_DENIED: Odmówiono dostępu\n" in out,
              ("--lang", "pl", "--search", "DOSTĘPU"), out)
    if windows:
        check(english == default, ("--lang", "en"), f"{english} differs from {default} in an English locale")
        check(english[0]["text"] == "File not found", ("--lang", "en"), english[0]["text"])
    else:
        check(english == default, ("--lang", "en"), "a language changes what posix prints")


def check_russian():
    document = run_json("2", "ERROR_FILE_NOT_FOUND")
    check(document[0]["text"] == "Файл не найден", ("2",), document[0]["text"])
    code, out, _ = run("2")
    check(code == 0 and "  text       Файл не найден\n" in out, ("2",), out)
    for name in ("en", "en-US", "en_US"):
        english = run_json("--lang", name, "2")
        check(english[0]["text"] == "File not found", ("--lang", name, "2"), english[0]["text"])
    check(run_json("--lang", "ru-RU", "2") == [r for r in document if r["argument"] == "2"], ("--lang", "ru-RU", "2"),
          "not as the default")
    for word in ("файл", "ФАЙЛ", "не НАЙДЕН"):
        code, out, _ = run("--search", *word.split())
        check(code == 0 and "2 (0x00000002) Windows error code ERROR_FILE_NOT_FOUND: Файл не найден\n" in out,
              ("--search", word), out)


checks = [check_russian] if russian else [check_one_code_every_reading, check_names_and_numbers,
                                          check_hresult_bits, check_windows_numbers, check_crash_code_text,
                                          check_facility_and_flags_lines, check_search_lists_each_value_once,
                                          check_no_reading, check_bad_input, check_pasted_input,
                                          check_standard_input, check_scan, check_scan_reads_as_a_person_would,
                                          check_scan_encodings, check_scan_streams, check_usage, check_search,
                                          check_languages]
for each in checks:
    each()
for failure in failures:
    print("FAIL:", failure)
print(f"{len(checks)} groups of cases: {'failed' if failures else 'passed'}")
sys.exit(1 if failures else 0)
