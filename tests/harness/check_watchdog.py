#!/usr/bin/env python3
"""Checks from outside that a hang in a test ends within the watchdog's limit.

  check_watchdog.py [<emulator>...] <hang_test program>

Runs each case of hang_test.cpp in a process of its own. A case that hangs
(in a watchdog's scope, in join_all on its last thread) must end by itself,
long before this script stops waiting for it, failing with status 1 and
saying which case hung and what it waited for; the case whose waits all end
must pass, the watchdogs quiet after their scopes.
"""
import os
import signal
import subprocess
import sys

# How long this script waits for a case whose watchdog allows it 1 s: far
# more than any start-up takes, even under an emulator on a loaded machine.
OUTSIDE_LIMIT = 40

command = sys.argv[1:]
errors = []


def run_case(name):
    # In a session of its own, so that a case that does not end is stopped
    # with every process an emulator started for it, which hold its output.
    # VEKRA_TESTS, which scripts/test.sh --tests sets, would override the filter.
    env = {k: v for k, v in os.environ.items() if not k.startswith("VEKRA_TESTS")}
    process = subprocess.Popen(command + [f"--gtest_filter={name}"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, errors="replace", env=env,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=OUTSIDE_LIMIT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        errors.append(f"{name}: still running after {OUTSIDE_LIMIT} s; the watchdog did not end it")
        return None
    return process.returncode, out, err


passing = run_case("Hang.NoneWhenEveryWaitEnds")
if passing and passing[0] != 0:
    errors.append(f"Hang.NoneWhenEveryWaitEnds: status {passing[0]}, not 0:\n{passing[1]}{passing[2]}")

for name, waited_for in (("Hang.InAWatchdogsScope", "a thread that never ends"),
                         ("Hang.InJoinAllOnItsLastThread", "three threads, the last one stuck")):
    ran = run_case(name)
    if ran is None:
        continue
    status, out, err = ran
    said = out + err
    if status != 1:
        errors.append(f"{name}: status {status}, not 1:\n{said}")
    if "hung" not in err or waited_for not in err:
        errors.append(f"{name}: does not say that it hung waiting for {waited_for!r}:\n{said}")
    if f"[  FAILED  ] {name} " not in err:
        errors.append(f"{name}: its failure does not name the case:\n{said}")

for error in errors:
    print("FAIL:", error)
if not errors:
    print("every hang ended within its watchdog's limit, naming the case")
sys.exit(1 if errors else 0)
