#!/usr/bin/env python3
"""Checks that a result returned through memory has its first word written whole,
and that a success of result<void> is one store.

  check_result_writes.py <objdump> <object file>

On 64-bit Windows a 16-byte result comes back through memory: the caller
passes the address of a stack slot in RCX, and the callee writes the value
(or the error's number) at the slot's start and the category's address 8
bytes on. GCC reads such an object back as two 8-byte words, and a read over
a narrower store made just before cannot be forwarded from that store. So
in every function of the object's namespace probe_writes, each store to the
slot's start must write 8 bytes (or more). The slot's address is followed
from RCX through register copies; a call ends what it knew of the
registers a call may change.

A function whose name ends in `_success` returns a result<void> success: its
whole work is one store, the null category 8 bytes on, with no call (the
number is left unset, as it is under a value).
"""
import re
import subprocess
import sys

objdump, obj = sys.argv[1:3]
text = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-C", obj], check=True,
                      capture_output=True, text=True).stdout

FUNCTION = re.compile(r"^[0-9a-f]+ <(probe_writes::[^>]*)>:$")
CALL_CLOBBERED = {"rax", "rcx", "rdx", "r8", "r9", "r10", "r11"}
SIZE_SUFFIX = {"b": 1, "w": 2, "l": 4, "q": 8}


def register_width(name):
    if name.startswith("xmm"):
        return 16
    if name.startswith("r"):
        return {"d": 4, "w": 2, "b": 1}.get(name[-1], 8) if name[1:2].isdigit() else 8
    if name.startswith("e"):
        return 4
    # al ... dl, ah ... dh, sil, dil, bpl, spl; the rest (ax, si, ...) are 16-bit.
    return 1 if name.endswith(("l", "h")) else 2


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
if len(functions) < 7:
    errors.append(f"found {len(functions)} probe functions in {obj}, expected 7")
if not any(name.endswith("_success(int)") for name in functions):
    errors.append(f"found no probe_writes::..._success function in {obj}")
for name, code in sorted(functions.items()):
    slot = {"rcx"}
    stores = 0
    success = name.endswith("_success(int)")
    writes = []  # (offset, mnemonic, source) of every store into the slot
    for instruction in code:
        mnemonic, _, operands = instruction.partition(" ")
        operands = operands.strip()
        if mnemonic.startswith("call"):
            if success:
                errors.append(f"{name}: a success makes a call: `{instruction}`")
            slot -= CALL_CLOBBERED
            continue
        anywhere = re.fullmatch(r"(?:([$%\w-]+),)?(0x[0-9a-f]+|-?[0-9]+)?\(%(\w+)\)", operands)
        if anywhere and anywhere.group(3) in slot and mnemonic.startswith(("mov", "set")):
            writes.append((int(anywhere.group(2) or "0", 0), mnemonic, anywhere.group(1)))
        copy = re.fullmatch(r"%(\w+),%(\w+)", operands)
        if mnemonic == "mov" and copy and copy.group(1) in slot:
            slot.add(copy.group(2))
            continue
        flag_store = re.fullmatch(r"(?:0x0)?\(%(\w+)\)", operands)
        if mnemonic.startswith("set") and flag_store and flag_store.group(1) in slot:
            stores += 1
            errors.append(f"{name}: `{instruction}` writes 1 byte of the first word")
            continue
        store = re.fullmatch(r"(\$?[%\w-]+),(?:0x0)?\(%(\w+)\)", operands)
        if store and store.group(2) in slot and mnemonic.startswith("mov"):
            source = store.group(1)
            if source.startswith("%"):
                width = register_width(source[1:])
            else:
                width = SIZE_SUFFIX.get(mnemonic[-1], 0)
            stores += 1
            if width < 8:
                errors.append(f"{name}: `{instruction}` writes {width} bytes of the first word")
            continue
        destination = re.search(r"%(\w+)$", operands)
        if destination:
            slot.discard(destination.group(1))
    if success:
        if writes != [(8, "movq", "$0x0")]:
            errors.append(f"{name}: a success is one store, of a null category 8 bytes on, not "
                          f"{writes}")
    elif not stores:
        errors.append(f"{name}: writes nothing at the start of its return slot")

for error in errors:
    print(error)
print("every returned result's first word is written whole, and a success is one store" if not errors else
      f"{len(errors)} problem(s)")
sys.exit(1 if errors else 0)
