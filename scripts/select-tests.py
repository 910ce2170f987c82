#!/usr/bin/env python3
"""Which ctest tests of a build hold test cases that a regular expression picks,
for builds whose test programs ctest runs whole (under Wine).

    select-tests.py BUILD_DIR REGEX JOBS

A test labelled `gtest-program` is asked, with VEKRA_TESTS=REGEX and
VEKRA_TESTS_LIST=1, which of its cases (Suite.Case) the expression matches, and
is picked when any does; every other test is picked when the expression matches
its name, as ctest -R would. Prints ctest's -I list of the picked tests
("0,0,0,3,17,..."), or nothing when none is picked. The programs must be able
to run: the caller has the preset's wineserver up.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

LIST_TIME_LIMIT = 60  # seconds; listing a program's cases takes well under one


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def lists_a_case(test, pattern):
    env = dict(os.environ, VEKRA_TESTS=pattern, VEKRA_TESTS_LIST="1")
    for assignment in properties(test).get("ENVIRONMENT", []):
        name, _, value = assignment.partition("=")
        env[name] = value
    try:
        result = subprocess.run(test["command"], env=env, capture_output=True, text=True,
                                timeout=LIST_TIME_LIMIT, errors="replace")
    except subprocess.TimeoutExpired:
        sys.exit(f"select-tests: {test['name']} did not list its cases within "
                 f"{LIST_TIME_LIMIT} s")
    if result.returncode != 0:
        sys.exit(f"select-tests: {test['name']} could not list its cases "
                 f"(status {result.returncode}):\n{result.stdout}{result.stderr}")
    return any(line.strip() for line in result.stdout.splitlines())


def main():
    build, pattern, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True)
    tests = json.loads(listing.stdout)["tests"]
    try:
        name_pattern = re.compile(pattern)
    except re.error as error:
        sys.exit(f"select-tests: not a regular expression: {pattern} ({error})")

    programs = [t for t in tests if "gtest-program" in properties(t).get("LABELS", [])]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(jobs, 1)) as pool:
        has_cases = dict(zip((t["name"] for t in programs),
                             pool.map(lambda t: lists_a_case(t, pattern), programs)))

    def is_picked(test):
        if test["name"] in has_cases:
            return has_cases[test["name"]]
        return name_pattern.search(test["name"]) is not None

    picked = [number for number, test in enumerate(tests, start=1) if is_picked(test)]
    if picked:
        print(",".join(["0", "0", "0"] + [str(n) for n in picked]))


if __name__ == "__main__":
    main()
