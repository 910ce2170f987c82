#!/usr/bin/env python3
"""Checks which tests scripts/select-tests.py picks, and the list it writes.

  check_select_tests.py <source tree> <cmake> <ctest>

A small CMake project of this script's own has two tests labelled
gtest-program, stand-ins that list their cases (Suite.Case) by VEKRA_TESTS as
the tests' main() does, one taking a case from its ENVIRONMENT property, and
two other tests. For each pattern select-tests.py must pick a program when
one of its cases matches, whatever its name, and another test when its name
matches, as ctest -R would; it must print ctest's -I form ("0,0,0,<numbers>"),
which ctest must read as exactly those tests, or nothing when none is picked;
and it must fail, naming the program, when a program cannot list its cases.
"""
import os
import re
import subprocess
import sys
import tempfile

source, cmake, ctest = sys.argv[1:4]
errors = []

PROGRAM = r'''
import os, re, sys
pattern = os.environ.get("VEKRA_TESTS", "")
if pattern == "broken":
    sys.exit("cannot list")
cases = sys.argv[1:] + os.environ.get("FAKE_EXTRA_CASE", "").split()
if os.environ.get("VEKRA_TESTS_LIST"):
    print("\n".join(c for c in cases if re.search(pattern, c)))
'''

PROJECT = '''cmake_minimum_required(VERSION 3.20)
project(select_tests_fixture NONE)
enable_testing()
set(program "{python}" "${{CMAKE_CURRENT_SOURCE_DIR}}/program.py")
add_test(NAME alpha_program COMMAND ${{program}} Alpha.One Alpha.Two Shared.Case)
add_test(NAME docs.Alpha COMMAND ${{program}})
add_test(NAME beta_program COMMAND ${{program}} Beta.Three)
add_test(NAME consumers.beta COMMAND ${{program}})
set_tests_properties(alpha_program PROPERTIES LABELS gtest-program)
set_tests_properties(beta_program PROPERTIES LABELS "other;gtest-program"
  ENVIRONMENT "FAKE_EXTRA_CASE=Beta.FromItsEnvironment")
'''

# pattern -> the tests it must pick
CASES = {
    "Alpha": ["alpha_program", "docs.Alpha"],
    "Shared": ["alpha_program"],                   # a case only, not a name
    r"\.One$|Three": ["alpha_program", "beta_program"],
    "FromItsEnvironment": ["beta_program"],
    "beta": ["consumers.beta"],                    # a program's name alone picks nothing
    "consumers|docs": ["docs.Alpha", "consumers.beta"],
    "NothingAtAll": [],
}


def ctest_names(build, numbers):
    """The tests ctest runs for -I <numbers>."""
    listing = subprocess.run([ctest, "--test-dir", build, "-N", "-I", numbers], capture_output=True,
                             text=True, check=True).stdout
    return re.findall(r"Test +#\d+: (\S+)", listing)


with tempfile.TemporaryDirectory(prefix="vekra-select-tests-") as scratch:
    project = os.path.join(scratch, "project")
    build = os.path.join(scratch, "build")
    os.makedirs(project)
    with open(os.path.join(project, "program.py"), "w") as f:
        f.write(PROGRAM)
    with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
        f.write(PROJECT.format(python=sys.executable))
    subprocess.run([cmake, "-S", project, "-B", build], check=True, capture_output=True)
    select = [sys.executable, os.path.join(source, "scripts", "select-tests.py"), build]
    env = dict(os.environ, PATH=os.path.dirname(ctest) + os.pathsep + os.environ.get("PATH", ""))

    for pattern, wanted in CASES.items():
        picked = subprocess.run(select + [pattern, "2"], capture_output=True, text=True, env=env)
        numbers = picked.stdout.strip()
        if picked.returncode != 0:
            errors.append(f"{pattern}: status {picked.returncode}: {picked.stderr.strip()}")
            continue
        if not wanted:
            if numbers:
                errors.append(f"{pattern}: picks none, yet prints {numbers!r}")
            continue
        if not re.fullmatch(r"0,0,0(,[1-9][0-9]*)+", numbers):
            errors.append(f"{pattern}: prints {numbers!r}, not ctest's -I form 0,0,0,<numbers>")
            continue
        got = ctest_names(build, numbers)
        if sorted(got) != sorted(wanted):
            errors.append(f"{pattern}: prints {numbers}, which ctest runs as {got}, not {wanted}")

    failed = subprocess.run(select + ["broken", "2"], capture_output=True, text=True, env=env)
    if failed.returncode == 0 or not re.search(r"(alpha|beta)_program could not list",
                                               failed.stderr):
        errors.append(f"a program that cannot list its cases: status {failed.returncode}, "
                      f"{failed.stderr.strip()!r}")

for error in errors:
    print("FAIL:", error)
if not errors:
    print(f"select-tests.py picked as ctest -R and VEKRA_TESTS would, for {len(CASES)} patterns")
sys.exit(1 if errors else 0)
