#!/usr/bin/env python3
"""Installs a build into a fresh folder and checks that vekra-err's manual is there.

  check_manual_installed.py <cmake> <build folder> <installed path> <source file>

<installed path> is relative to the prefix (share/man/man1/vekra-err.1, or
vekra-err.txt in a Windows tree); the installed file must be <source file>.
"""
import os
import subprocess
import sys
import tempfile

cmake, build, installed, source = sys.argv[1:5]
with tempfile.TemporaryDirectory() as prefix:
    env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, env=env,
                   stdout=subprocess.DEVNULL, timeout=120)
    path = os.path.join(prefix, installed)
    if not os.path.isfile(path):
        sys.exit(f"FAIL: the install tree has no {installed}")
    with open(path, "rb") as got, open(source, "rb") as expected:
        if got.read() != expected.read():
            sys.exit(f"FAIL: the installed {installed} is not {source}")
print(f"{installed} installed as {os.path.basename(source)}")
