#!/usr/bin/env python3
"""Checks that the generators' --check fails on a stale output, and only then.

  check_generators_stale.py <source tree>

generate_case_folding.py is pointed (--output) at copies of its committed
table; generate_manual.py, whose paths are fixed beside it, runs from a copy of
its folder's files. Each --check must pass on an untouched copy, fail with a
message naming the file on a copy with one row or line changed, with one
removed and on a missing one, and pass on one whose provenance line (the data
file's version, which may differ between machines) alone differs. For
generate_manual.py each of its two outputs is made stale in turn. The source
tree is only read.
"""
import os
import shutil
import subprocess
import sys
import tempfile

errors = []


def check(condition, message):
    if not condition:
        errors.append(message)


def run(script, *args):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, script, "--check", *args], capture_output=True, text=True,
                          env=env)


def expect(what, process, current, path):
    """current: whether --check must pass; a failure must name the file."""
    output = process.stdout + process.stderr
    if current:
        check(process.returncode == 0, f"{what}: --check failed on a current file:\n{output}")
    else:
        check(process.returncode == 1, f"{what}: --check gave status {process.returncode}, not 1:\n{output}")
        check(os.path.basename(path) in process.stderr,
              f"{what}: its message does not name {os.path.basename(path)}:\n{output}")


def edit_line(path, index, change):
    """Applies change to line `index` (a negative one counts from the end)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    lines[index] = change(lines[index])
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.writelines(line for line in lines if line is not None)


# Staling edits: (what, line index, change); a change returning None drops the line.
STALE = [
    ("a changed last line", -1, lambda line: line.replace("0", "1", 1) if "0" in line else "x" + line),
    ("a line removed", -2, lambda line: None),
    ("a line added", 0, lambda line: line + "// added\n"),
]


def check_case_folding(source, scratch):
    script = os.path.join(source, "tools", "err", "generate_case_folding.py")
    committed = os.path.join(source, "tools", "err", "case_folding.inc")
    if not os.path.isfile("/usr/share/unicode/CaseFolding.txt"):
        print("skipped generate_case_folding.py: no /usr/share/unicode/CaseFolding.txt")
        return
    copy = os.path.join(scratch, "case_folding.inc")

    def fresh():
        shutil.copyfile(committed, copy)

    fresh()
    expect("case_folding.inc as committed", run(script, "--output", copy), True, copy)
    for what, index, change in STALE:
        fresh()
        edit_line(copy, index, change)
        expect(f"case_folding.inc with {what}", run(script, "--output", copy), False, copy)
    fresh()
    edit_line(copy, 1, lambda line: line.replace("CaseFolding-", "CaseFolding-0.0.0-", 1))
    expect("case_folding.inc with another provenance", run(script, "--output", copy), True, copy)
    os.remove(copy)
    expect("case_folding.inc missing", run(script, "--output", copy), False, copy)


def check_manual(source, scratch):
    folder = os.path.join(scratch, "err")
    names = ["generate_manual.py", "generated_file.py", "vekra-err.1", "usage.inc", "vekra-err.txt"]

    def fresh():
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name in names:
            shutil.copyfile(os.path.join(source, "tools", "err", name), os.path.join(folder, name))

    script = os.path.join(folder, "generate_manual.py")
    fresh()
    expect("the manual's outputs as committed", run(script), True, script)
    for output in ("usage.inc", "vekra-err.txt"):
        path = os.path.join(folder, output)
        for what, index, change in STALE:
            fresh()
            edit_line(path, index, change)
            expect(f"{output} with {what}", run(script), False, path)
        fresh()
        os.remove(path)
        expect(f"{output} missing", run(script), False, path)
    # The page is the source: a changed page makes both outputs stale.
    fresh()
    edit_line(os.path.join(folder, "vekra-err.1"), -1, lambda line: line + "An added sentence.\n")
    process = run(script)
    expect("a changed manual page", process, False, "vekra-err.txt")


def main():
    source = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vekra-generators-") as scratch:
        check_case_folding(source, scratch)
        check_manual(source, scratch)
    for error in errors:
        print("FAIL:", error)
    if not errors:
        print("every --check passes on current outputs and fails on stale ones")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
