#!/usr/bin/env python3
"""Checks built ELF modules for what a distribution's package checks look for.

  check_hardening.py <readelf> <module>=<property>,... ...

Every module must have its relocations made read-only after loading (a
GNU_RELRO segment and BIND_NOW). The properties ask for more:
  canary     it calls __stack_chk_fail (built with a stack protector)
  no-canary  it does not (code that must keep its exact instruction shapes)
  fortify    it calls at least one checked libc function (__*_chk)
  libc       it names the C library as needed (lintian asks it of every
             shared library, even one that calls nothing in it)
"""
import re
import subprocess
import sys


def readelf(tool, *args):
    return subprocess.run([tool, "-W", *args], check=True, capture_output=True, text=True).stdout


def problems(tool, module, wanted):
    found = []
    if not re.search(r"^\s*GNU_RELRO\s", readelf(tool, "--program-headers", module), re.M):
        found.append("no GNU_RELRO segment (link with -z relro)")
    dynamic = readelf(tool, "--dynamic", module)
    if not re.search(r"\(FLAGS\)\s.*\bBIND_NOW\b|\(FLAGS_1\)\s.*\bNOW\b", dynamic):
        found.append("relocations are resolved lazily (link with -z now)")
    if "libc" in wanted and not re.search(r"\(NEEDED\)\s.*\[libc\.so[.\]]", dynamic):
        found.append("no NEEDED entry for the C library")
    imports = set(re.findall(r"\sUND\s+([^\s@]+)", readelf(tool, "--dyn-syms", module)))
    canary = "__stack_chk_fail" in imports
    if "canary" in wanted and not canary:
        found.append("no stack protector (__stack_chk_fail is never called)")
    if "no-canary" in wanted and canary:
        found.append("a stack protector where the code must keep its shape")
    if "fortify" in wanted and not any(re.fullmatch(r"__\w+_chk", name) for name in imports):
        found.append("no checked libc call (built without _FORTIFY_SOURCE)")
    return found


def main():
    tool = sys.argv[1]
    failed = False
    for argument in sys.argv[2:]:
        module, _, properties = argument.rpartition("=")
        found = problems(tool, module, set(properties.split(",")))
        for problem in found:
            print(f"FAIL: {module}: {problem}")
        if not found:
            print(f"{module}: hardened ({properties})")
        failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
