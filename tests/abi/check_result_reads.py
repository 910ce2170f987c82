#!/usr/bin/env python3
"""Checks that callers read a result returned through memory at its members' widths.

  check_result_reads.py <objdump> <object file>

On 64-bit Windows a 16-byte result comes back through memory: the caller
passes the address of a stack slot, the callee stores the value (or the
error's number) at the slot's start and the category's address 8 bytes on.
A caller that reads the slot's first 8 bytes (or all 16) in one load reads
across the narrower store the callee has just made, which the processor
cannot forward from that store. The probe functions of the object
(namespace probe_reads) must read no slot's start with a 64-bit or vector
load. A slot is an address on the stack that the function computes with
lea, as it does for every return slot it passes.
"""
import re
import subprocess
import sys

objdump, obj = sys.argv[1:3]
text = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-C", obj], check=True,
                      capture_output=True, text=True).stdout

FUNCTION = re.compile(r"^[0-9a-f]+ <(probe_reads::[^>]*)>:$")
SLOT = re.compile(r"\blea\s+(0x[0-9a-f]+|)\(%rsp\),%r")
WIDE_LOAD = re.compile(
    r"\b(?:mov|movq|movdqu|movdqa|movups|movaps|movsd)\s+(0x[0-9a-f]+|)\(%rsp\),%(r[a-z0-9]+|xmm\d+)$")

functions = {}
current = None
for line in text.splitlines():
    match = FUNCTION.match(line)
    if match:
        current = functions.setdefault(match.group(1), [])
    elif not line.strip():
        current = None
    elif current is not None:
        current.append(line.split("\t")[-1].strip())

errors = []
if len(functions) < 4:
    errors.append(f"found {len(functions)} probe functions in {obj}, expected 4")
for name, code in sorted(functions.items()):
    slots = {int(m.group(1) or "0", 16) for m in map(SLOT.search, code) if m}
    if not slots:
        errors.append(f"{name}: passes no return slot, so there is nothing to check")
    for instruction in code:
        match = WIDE_LOAD.search(instruction)
        if not match or int(match.group(1) or "0", 16) not in slots:
            continue
        register = match.group(2)
        if register.startswith("xmm") or not register.endswith(("d", "w", "b")):
            errors.append(f"{name}: `{instruction}` reads the start of a returned result "
                          "wider than it was stored")

for error in errors:
    print(error)
print("every returned result is read at its members' widths" if not errors else
      f"{len(errors)} problem(s)")
sys.exit(1 if errors else 0)
