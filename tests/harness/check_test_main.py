#!/usr/bin/env python3
"""Checks how the tests' main() picks cases by VEKRA_TESTS.

  check_test_main.py [<emulator>...] <test program>

The program's own list (--gtest_list_tests) gives every case's name. With
VEKRA_TESTS and VEKRA_TESTS_LIST the program must list exactly the cases
whose full name (Suite.Case) the expression matches anywhere, as ctest -R
matches (a search, not a whole match: `WindowsCodes` picks those cases);
with VEKRA_TESTS alone it runs exactly those, and a pattern that matches none
runs none. A pattern that is no regular expression fails with status 2.
The patterns used here mean the same as extended and as Python expressions.
"""
import os
import re
import subprocess
import sys

command = sys.argv[1:]
errors = []


def run(*args, **env_changes):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VEKRA_TESTS")}
    env.update(env_changes)
    return subprocess.run(command + list(args), capture_output=True, text=True, env=env,
                          timeout=60, errors="replace")


def all_cases():
    names, suite = [], None
    for line in run("--gtest_list_tests").stdout.splitlines():
        line = line.split("#")[0].rstrip()
        if not line:
            continue
        if not line.startswith(" "):
            suite = line.strip()
        else:
            names.append(suite + line.strip())
    return names


cases = all_cases()
if not any(name.startswith("WindowsCodes.") for name in cases):
    sys.exit(f"FAIL: {command[-1]} has no WindowsCodes cases; its list:\n" + "\n".join(cases))

PATTERNS = [
    "WindowsCodes",                          # a suite's name, found inside the full name
    r"Codes\.ToHresult",                     # across the dot, neither end
    r"^WindowsCodes\.ToHresultOnATableOfCodes$",
    "ToHresult|FromHresult",
    "NoSuchCaseAnywhere",
]
for pattern in PATTERNS:
    wanted = [name for name in cases if re.search(pattern, name)]
    listed = run(VEKRA_TESTS=pattern, VEKRA_TESTS_LIST="1")
    got = [line.strip() for line in listed.stdout.splitlines() if line.strip()]
    if listed.returncode != 0 or sorted(got) != sorted(wanted):
        errors.append(f"VEKRA_TESTS={pattern} lists {got} (status {listed.returncode}), not {wanted}")
if len([name for name in cases if "WindowsCodes" in name]) < 2:
    errors.append("fewer than two WindowsCodes cases: the search is not shown to pick several")

# Running: exactly the matching cases run.
for pattern, count in ((r"WindowsCodes\.FromHresult", 1), ("NoSuchCaseAnywhere", 0)):
    ran = run(VEKRA_TESTS=pattern)
    said = ran.stdout + ran.stderr
    wanted = [name for name in cases if re.search(pattern, name)]
    if len(wanted) != count:
        errors.append(f"VEKRA_TESTS={pattern}: the program has {wanted}, expected {count} such cases")
    ran_names = re.findall(r"^\[ +OK \] (\S+)", ran.stdout, re.M)
    if ran.returncode != 0 or sorted(ran_names) != sorted(wanted) or not \
            re.search(rf": {count} test cases$", ran.stdout, re.M):
        errors.append(f"VEKRA_TESTS={pattern} ran {ran_names} (status {ran.returncode}), not {wanted}:\n"
                      f"{said}")

broken = run(VEKRA_TESTS="(", VEKRA_TESTS_LIST="1")
if broken.returncode != 2 or "not a regular expression" not in broken.stderr:
    errors.append(f"VEKRA_TESTS=( : status {broken.returncode}, {broken.stderr.strip()!r}")

for error in errors:
    print("FAIL:", error)
if not errors:
    print(f"VEKRA_TESTS picks by search among {len(cases)} cases")
sys.exit(1 if errors else 0)
