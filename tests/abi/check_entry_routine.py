#!/usr/bin/env python3
"""Checks that a DLL's own entry routine, DllMain, does nothing but report
success: the runtime's start-up runs the load-time initialisers around it.

  check_entry_routine.py <objdump> <module.dll>
"""
import sys

import check_lockpool as disassembly


def main():
    objdump, path = sys.argv[1:3]
    binary = disassembly.Binary("pe", objdump, path)
    if binary.dllmain not in binary.symbols:
        print(f"FAIL: no {binary.dllmain} in", path)
        return 1
    instructions, labels = binary.disassembly()
    disassembly.check_dllmain(binary, instructions, labels)
    for error in disassembly.errors:
        print("FAIL:", error)
    return 1 if disassembly.errors else 0


if __name__ == "__main__":
    sys.exit(main())
