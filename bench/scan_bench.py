#!/usr/bin/env python3
"""Times `vekra-err --scan` on a Windows Update-like log beside grep.

usage: scan_bench.py <vekra-err> <out.json> [--megabytes N] [--repetitions N]
       scan_bench.py --write-log <path> [--megabytes N]

Writes a log (deterministic, codes on 5 % of its lines, the rest timestamps,
process and thread ids, GUIDs, versions and counts as WindowsUpdate.log has
them), then runs `vekra-err --scan LOG >FILE` and
`grep -E '0x[0-9A-Fa-f]{8}' LOG >FILE` in alternation, and writes the
median times, the throughput, their ratio and vekra-err's peak resident memory
(from GNU time, Debian's `time`) as JSON. Timing decides nothing here; the page shows it.
"""
import json
import os
import random
import shutil
import subprocess
import statistics
import sys
import tempfile
import time

COMPONENTS = ["Agent", "PT", "Handler", "Misc", "Setup", "DnldMgr", "Report", "AU", "EP", "Service"]
PLAIN = [
    "  * Updates to search: {n}",
    "*********** Agent: Finding updates [CallerId = AutomaticUpdates  Id = {n}]",
    "Added service {guid} to sequential scan list",
    "Validating signature for {path}: succeeded",
    "Server URL = http://wsus.example.local:8530/ClientWebService/client.asmx",
    "WARNING: Cached cookie has expired or new PID is available",
    "  * Online = Yes; Ignore download priority = No",
    "Update {guid}.{n} is pended and will be installed at next reboot",
    "Client version: Core: 10.0.19041.{n}  Aux: 10.0.19041.{n}",
    "Downloaded {n} bytes of {n} in {n} ms (session {n})",
    "Title = Security Intelligence Update for Microsoft Defender Antivirus - KB2267602 (Version 1.{n}.0)",
    "Initializing Windows Update Agent, process {n}, thread {n}",
]
CODED = [
    "FATAL: UH: 0x{hr:08x}: Failed to install the update",
    "WARNING: Exit code = 0x{hr:08X}",
    "WARNING: Send failed with hr = {hr:08x}.",
    "Install call completed. hr={hr:#010x} (updates: {n})",
    "* END * Finding updates CallerId = AutomaticUpdates, result 0x{hr:08X}",
    "Failed to download {guid}, error 0x{hr:08X}",
    "Service exited with code {nt}",
]
HRESULTS = [0x80070005, 0x8024402C, 0x80240022, 0x80070BC9, 0x80072EFD, 0x80070002, 0x8024001E,
            0x80246007, 0x800F0922, 0x80073712]


def write_log(path, megabytes, seed=34):
    rng = random.Random(seed)
    target = megabytes * 1024 * 1024
    written = 0
    lines = []
    with open(path, "w", newline="\r\n") as f:
        while written < target:
            day = rng.randrange(1, 28)
            when = f"2026-12-{day:02d}\t{rng.randrange(24):02d}:{rng.randrange(60):02d}:" \
                   f"{rng.randrange(60):02d}:{rng.randrange(1000):03d}"
            guid = "{:08X}-{:04X}-{:04X}-{:04X}-{:012X}".format(
                rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(16), rng.getrandbits(16),
                rng.getrandbits(48))
            fields = {"n": rng.randrange(100000), "guid": guid, "hr": rng.choice(HRESULTS),
                      "nt": rng.choice([3221225477, -1073741819, 3221226505]),
                      "path": f"C:\\Windows\\SoftwareDistribution\\Download\\{rng.getrandbits(64):016x}"}
            template = rng.choice(CODED) if rng.random() < 0.05 else rng.choice(PLAIN)
            line = f"{when}\t {rng.randrange(400, 9000)}\t{rng.getrandbits(14):x}\t" \
                   f"{rng.choice(COMPONENTS)}\t{template.format(**fields)}\n"
            lines.append(line)
            written += len(line) + 1
            if len(lines) >= 4096:
                f.write("".join(lines))
                lines.clear()
        f.write("".join(lines))
    return os.path.getsize(path)


def timed(command, output):
    """Wall seconds and the child's peak resident memory in bytes. The output goes to a file:
    grep stops at its first match when it writes to /dev/null. The peak comes from GNU time,
    which starts the program from a small process: a child forked from this interpreter keeps
    the interpreter's resident size as its peak across exec."""
    measure = shutil.which("time") or "/usr/bin/time"
    with tempfile.NamedTemporaryFile("r") as peak, open(output, "wb") as sink:
        start = time.perf_counter()
        process = subprocess.run([measure, "-f", "%M", "-o", peak.name] + command, stdout=sink,
                                 stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        kilobytes = peak.read().strip().splitlines()
    if process.returncode not in (0, 1):
        raise SystemExit(f"scan_bench.py: {command[0]} failed ({process.returncode})")
    return elapsed, int(kilobytes[-1]) * 1024


def main():
    arguments = sys.argv[1:]

    def option(name, default):
        if name in arguments:
            at = arguments.index(name)
            value = int(arguments[at + 1])
            del arguments[at:at + 2]
            return value
        return default

    megabytes = option("--megabytes", 100)
    repetitions = option("--repetitions", 5)
    if arguments and arguments[0] == "--write-log":
        size = write_log(arguments[1], megabytes)
        print(f"wrote {size} bytes to {arguments[1]}")
        return
    program, out = arguments
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "WindowsUpdate.log")
        size = write_log(log, megabytes)
        scan, grep, memory = [], [], 0
        printed = os.path.join(folder, "out.txt")
        timed([program, "--scan", log], printed)  # the page cache, once
        for _ in range(repetitions):
            seconds, peak = timed([program, "--scan", log], printed)
            scan.append(seconds)
            memory = max(memory, peak)
            grep.append(timed(["grep", "-E", "0x[0-9A-Fa-f]{8}", log], printed)[0])
    scan_s, grep_s = statistics.median(scan), statistics.median(grep)
    result = {"bytes": size, "repetitions": repetitions, "scan_seconds": scan_s,
              "grep_seconds": grep_s, "scan_mb_per_s": size / scan_s / 1e6,
              "grep_mb_per_s": size / grep_s / 1e6, "ratio_to_grep": scan_s / grep_s,
              "peak_bytes": memory}
    with open(out, "w") as f:
        json.dump(result, f, indent=1)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
