#!/usr/bin/env python3
"""Every C++ example of the front page and docs/, compiled so that none rots.

  examples.py extract --source <tree> --output <folder> [--windows] [--fmt]
      writes one translation unit per ```cpp block and <folder>/examples.cmake,
      which calls vekra_docs_example(<page> <name> <source> <PROGRAM|OBJECT>
      <needs fmt: ON|OFF>) for each block this target compiles.
  examples.py run --cmake <cmake> --build <build folder> --target <target>
                  --programs <file> [-- <emulator command>...]
      builds the page's target, then runs each program the file lists (one
      path a line; the build writes it, so it follows the page as it is now);
      any failure fails, and so does a program whose output differs from the
      output its page shows.

A block is compiled as it stands unless an HTML comment right above it says
otherwise (docs/writing.md explains the scheme to authors):

  <!-- example: windows fmt
  #include "vekra/system/error_code.hpp"
  void shown() {
  {{example}}
  }
  -->

The words after "example:" are flags: `windows` compiles the block only for
Windows targets, `fmt` only where the fmt library is found. The lines up to
`-->` are what the page leaves unsaid, placed before the block, or around it
where a line holds `{{example}}`. A block that defines `main` is linked and
run, and must exit with 0. `#line` directives make every diagnostic point at
the Markdown page.

A program's block may be followed by the text it prints, a ```text block
under the comment `<!-- output -->`; the run compares the program's standard
output with it, line by line. `<!-- output: windows-text -->` marks an
output that holds the system's texts in Windows' own words, which Wine words
otherwise: it is compared only where the program runs off Windows, whose
stand-in texts are Windows' English ones.
"""
import argparse
import pathlib
import re
import subprocess
import sys

FENCE = re.compile(r"^(\s*)(```+|~~~+)\s*([^\s`]*)")
CPP = {"cpp", "c++", "cxx"}
FLAGS = {"windows", "fmt"}
PLACEHOLDER = "{{example}}"
OUTPUT = re.compile(r"^\s*<!--\s*output\b:?(.*?)-->\s*$")
OUTPUT_FLAGS = {"windows-text"}
MAIN = re.compile(r"\bint\s+main\s*\(")
# Time a program may run; the examples do next to nothing.
RUN_TIMEOUT = 60


class Example:
    def __init__(self, page, line):
        self.page = page          # path relative to the tree, e.g. docs/errors.md
        self.line = line          # 1-based line of the block's first code line
        self.code = []
        self.context = []         # [(line, text)] of the comment above, if any
        self.flags = set()
        self.faults = []
        self.output = None        # the lines its page says it prints, if shown
        self.output_flags = set()


def page_name(page):
    """docs/errors.md -> errors; README.md -> README; docs/README.md -> index."""
    if page == "README.md":
        return "README"
    stem = pathlib.PurePosixPath(page).stem
    return "index" if stem == "README" else stem.replace("-", "_")


def parse_marker(lines, start):
    """An `<!-- example ... -->` comment starting at lines[start]: its flags,
    its body lines, the index after it and whether it was closed; None when
    there is none."""
    m = re.match(r"^\s*<!--\s*example\b:?(.*)$", lines[start])
    if not m:
        return None
    head = m.group(1)
    body = []
    closed = head.rstrip().endswith("-->")
    if closed:
        head = head.rstrip()[:-3]
    i = start + 1
    while not closed and i < len(lines):
        if lines[i].strip() == "-->":
            closed = True
        else:
            body.append((i + 1, lines[i]))
        i += 1
    return set(head.split()), body, i, closed


def examples_of(root, page):
    lines = (root / page).read_text(encoding="utf-8").splitlines()
    found = []
    pending = None  # a marker waiting for its block
    i = 0
    while i < len(lines):
        shown = OUTPUT.match(lines[i])
        if shown:
            i = attach_output(lines, i, shown, found, page)
            continue
        marker = parse_marker(lines, i)
        if marker:
            flags, body, i, closed = marker
            pending = (flags, body, closed, i)
            continue
        m = FENCE.match(lines[i])
        if not m:
            if lines[i].strip() and pending:
                # Prose between a marker and a block: the marker belongs to none.
                ex = Example(page, pending[3])
                ex.faults.append("an example comment not followed by a ```cpp block")
                found.append(ex)
                pending = None
            i += 1
            continue
        indent, fence, language = m.groups()
        end = i + 1
        while end < len(lines) and not re.fullmatch(re.escape(fence[0]) + "{%d,}" % len(fence), lines[end].strip()):
            end += 1
        if language.lower() in CPP:
            ex = Example(page, i + 2)
            ex.code = [l[len(indent):] if l.startswith(indent) else l.lstrip() for l in lines[i + 1:end]]
            if pending:
                flags, body, closed, _ = pending
                ex.flags = flags
                ex.context = body
                unknown = flags - FLAGS
                if unknown:
                    ex.faults.append(f"unknown flag(s) {', '.join(sorted(unknown))}; "
                                     f"known: {', '.join(sorted(FLAGS))}")
                if not closed:
                    ex.faults.append("the example comment has no closing -->")
                if sum(1 for _, t in body if t.strip() == PLACEHOLDER) > 1:
                    ex.faults.append(f"more than one {PLACEHOLDER}")
            found.append(ex)
        elif pending:
            ex = Example(page, pending[3])
            ex.faults.append(f"an example comment above a ```{language} block, not ```cpp")
            found.append(ex)
        pending = None
        i = end + 1
    return found


def attach_output(lines, start, shown, found, page):
    """The ```text block under an `<!-- output -->` comment, given to the
    example before it; returns the index after the block."""
    flags = set(shown.group(1).split())
    target = found[-1] if found else None
    fence = FENCE.match(lines[start + 1]) if start + 1 < len(lines) else None
    fault = None
    if target is None or not MAIN.search(translation_unit(target)):
        fault = "an output comment not after a block with a main()"
    elif target.output is not None:
        fault = "a second output comment for one block"
    elif not fence or fence.group(3) != "text":
        fault = "an output comment not followed by a ```text block"
    elif flags - OUTPUT_FLAGS:
        fault = f"unknown output flag(s) {', '.join(sorted(flags - OUTPUT_FLAGS))}"
    if fault:
        ex = Example(page, start + 1)
        ex.faults.append(fault)
        found.append(ex)
        return start + 1
    end = start + 2
    while end < len(lines) and lines[end].strip() != fence.group(2):
        end += 1
    target.output = lines[start + 2:end]
    target.output_flags = flags
    return end + 1


def translation_unit(ex):
    """The block with its context, every part under a #line of its own."""
    out = [f"// Generated from {ex.page}:{ex.line} by tests/docs/examples.py; edit the page."]
    for fault in ex.faults:
        out.append(f'#line {ex.line} "{ex.page}"')
        out.append(f'#error "{fault}"')
    before, after = ex.context, []
    for k, (_, text) in enumerate(ex.context):
        if text.strip() == PLACEHOLDER:
            before, after = ex.context[:k], ex.context[k + 1:]
            break
    if before:
        out.append(f'#line {before[0][0]} "{ex.page}"')
        out.extend(text for _, text in before)
    out.append(f'#line {ex.line} "{ex.page}"')
    out.extend(ex.code)
    if after:
        out.append(f'#line {after[0][0]} "{ex.page}"')
        out.extend(text for _, text in after)
    return "\n".join(out) + "\n"


def pages(root):
    return ["README.md"] + sorted(str(p.relative_to(root)) for p in (root / "docs").glob("*.md"))


def extract(args):
    root = pathlib.Path(args.source).resolve()
    out = pathlib.Path(args.output)
    out.mkdir(parents=True, exist_ok=True)
    wanted = set()
    calls = []
    for page in pages(root):
        for number, ex in enumerate(examples_of(root, page), 1):
            if "windows" in ex.flags and not args.windows:
                continue
            if "fmt" in ex.flags and not args.fmt:
                continue
            # Numbered, not named by line, so that editing prose renames nothing.
            name = f"{page_name(page)}_{number}"
            source = out / f"{name}.cpp"
            text = translation_unit(ex)
            # Rewritten only when changed, so a reconfigure rebuilds nothing else.
            if not source.exists() or source.read_text(encoding="utf-8") != text:
                source.write_text(text, encoding="utf-8")
            wanted.add(source.name)
            kind = "PROGRAM" if MAIN.search(text) else "OBJECT"
            expected = out / f"{name}.output"
            if ex.output is not None and not ("windows-text" in ex.output_flags and args.windows):
                shown = "\n".join(ex.output) + "\n"
                if not expected.exists() or expected.read_text(encoding="utf-8") != shown:
                    expected.write_text(shown, encoding="utf-8")
                wanted.add(expected.name)
            calls.append(f"vekra_docs_example({page_name(page)} docs_{name} {source.as_posix()} {kind} "
                         f"{'ON' if 'fmt' in ex.flags else 'OFF'})")
    for stale in [*out.glob("*.cpp"), *out.glob("*.output")]:
        if stale.name not in wanted:
            stale.unlink()
    listing = "# Generated by tests/docs/examples.py from the pages' ```cpp blocks.\n" + "\n".join(calls) + "\n"
    target = out / "examples.cmake"
    if not target.exists() or target.read_text(encoding="utf-8") != listing:
        target.write_text(listing, encoding="utf-8")
    return 0


def run(args):
    build = subprocess.run([args.cmake, "--build", args.build, "--target", args.target, "--parallel", "4"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if build.returncode != 0:
        print(build.stdout)
        print(f"FAIL: an example of this page does not build (the errors above name its line)")
        return 1
    programs = [p for p in pathlib.Path(args.programs).read_text(encoding="utf-8").splitlines() if p]
    failed = 0
    for program in programs:
        try:
            # Standard error apart: only standard output is compared with a page.
            done = subprocess.run(args.emulator + [program], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, errors="replace", timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            print(f"FAIL: {program} still ran after {RUN_TIMEOUT} s")
            failed += 1
            continue
        print(f"--- {pathlib.Path(program).name} (exit {done.returncode})\n{done.stdout}{done.stderr}", end="")
        if done.returncode != 0:
            print(f"FAIL: {program} exited with {done.returncode}")
            failed += 1
        # docs_<page>_<n>[.exe] shows its output in <page>_<n>.output beside the list.
        name = pathlib.Path(program).name
        name = name[:-4] if name.lower().endswith(".exe") else name
        expected = pathlib.Path(args.programs).parent / (name[len("docs_"):] + ".output")
        printed = done.stdout.replace("\r\n", "\n").splitlines()
        if expected.exists() and printed != expected.read_text(encoding="utf-8").splitlines():
            print(f"FAIL: {program} printed the lines above, not what its page shows:\n"
                  f"{expected.read_text(encoding='utf-8')}", end="")
            failed += 1
    print(f"built {args.target}; ran {len(programs)} program(s), {failed} failed")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    e = sub.add_parser("extract")
    e.add_argument("--source", required=True)
    e.add_argument("--output", required=True)
    e.add_argument("--windows", action="store_true")
    e.add_argument("--fmt", action="store_true")
    r = sub.add_parser("run")
    r.add_argument("--cmake", required=True)
    r.add_argument("--build", required=True)
    r.add_argument("--target", required=True)
    r.add_argument("--programs", required=True)
    # Whatever follows "--" runs the programs (qemu-user with its own options,
    # or the Wine runner); it may look like options itself.
    argv = sys.argv[1:]
    emulator = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    args.emulator = emulator
    return extract(args) if args.command == "extract" else run(args)


if __name__ == "__main__":
    sys.exit(main())
