#!/usr/bin/env python3
"""Checks the built vekra_atomic: where its pool lies and what its code does.

  check_lockpool.py pe  <objdump> <vekra_atomic.dll> [--layout-only] [--objects <file>...]
  check_lockpool.py elf <objdump> <libvekra_atomic.so> [--layout-only] [--objects <file>...]

Layout: the pool is one local object of 41 slots of 64 bytes in zero-filled
storage (.bss), starting on a 64-byte boundary, and the guard's constructor
addresses it.

Code, read from the disassembly of each exported entry point:
  * the constructor computes the remainder by 41 (by a division or by a
    multiply with the reciprocal), stores the slot's address into the guard
    before its first exchange, takes the lock with a byte-wide xchg on the
    flag, issues pause before every plain read of the flag (and no branch
    skips that pause), never writes the flag otherwise, and calls nothing;
  * the destructor is one plain byte store of 0, with no locked instruction
    and no fence;
  * thread_fence is a lock or of 0 into the word at the top of the stack, and
    nothing else but the return;
  * signal_fence only returns;
  * the library runs no start-up code of its own: no static initialisers, and
    a DllMain, if there is one, only returns TRUE.

The code checks above are x86's; an AArch64 library gets the same kinds of
checks in its own instructions, from check_lockpool_aarch64.py.

Control-flow protection adds instructions that change nothing of the above,
and only those are set aside before the checks: a function may begin with
its processor's landing pad (endbr64 or endbr32 as the bits say; bti c, j or
jc on AArch64), and on AArch64 sign its return address with paciasp and
check it with autiasp right before the ret (pac-ret).

--layout-only skips the code checks (sanitizer builds instrument the code).

--objects names the library's object files: the one that defines the pool
must declare it 64-byte aligned (its section aligned to 64 bytes at least,
the pool at a multiple of 64 in it). A link may happen to put an
under-aligned pool on a boundary, so the library's address alone proves
nothing about the next build.
"""
import re
import subprocess
import sys

POOL = "_ZN5vekra7atomics6detail12_GLOBAL__N_111g_lock_poolE"
PREFIX = "_ZN5vekra7atomics6detail8lockpool"
CTOR = PREFIX + "11scoped_lockC1EPVKv"
DTOR = PREFIX + "11scoped_lockD1Ev"
THREAD_FENCE = PREFIX + "12thread_fenceEv"
SIGNAL_FENCE = PREFIX + "12signal_fenceEv"
SLOTS, SLOT_SIZE = 41, 64

errors = []


def fail(message):
    errors.append(message)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


class Binary:
    """Sections, symbols and the disassembly of one module."""

    def __init__(self, kind, objdump, path, object_file=False):
        self.kind, self.objdump, self.path = kind, objdump, path
        header = run(objdump, "-f", path)
        self.aarch64 = "architecture: aarch64" in header
        if kind == "elf":
            self.bits = 64 if "elf64" in header else 32
        elif object_file:
            # An object file has no optional header; its format names the machine.
            self.bits = 64 if re.search(r"file format pe-(x86-64|aarch64)", header) else 32
        else:
            # The optional header's magic: 0x20b for PE32+ (64-bit), 0x10b for PE32.
            self.bits = 64 if re.search(r"^Magic\s+020b", run(objdump, "-p", path), re.M) else 32
        # Only i386 COFF decorates C and C++ names, with one leading underscore,
        # and __stdcall ones with the size of their arguments too.
        self.decorated = kind == "pe" and self.bits == 32
        self.dllmain = "DllMain@12" if self.decorated else "DllMain"
        self.sections = []  # (name, vma, size, flags, alignment)
        lines = run(objdump, "-h", path).splitlines()
        for i, line in enumerate(lines):
            m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+).*\s2\*\*(\d+)\s*$", line)
            if m:
                flags = lines[i + 1].strip() if i + 1 < len(lines) else ""
                self.sections.append((m.group(1), int(m.group(3), 16), int(m.group(2), 16), flags,
                                      1 << int(m.group(4))))
        self.symbols = self._symbols()
        self.exports = {} if object_file else self._exports()

    def _symbols(self):
        """name -> (address, size or None, section name, is local)."""
        text = run(self.objdump, "-t", self.path)
        symbols = {}
        if self.kind == "elf":
            for m in re.finditer(r"^([0-9a-f]+) (.)......\s(\S+)\s+([0-9a-f]+)\s+(\S+)$", text, re.M):
                symbols[m.group(5)] = (int(m.group(1), 16), int(m.group(4), 16), m.group(3),
                                       m.group(2) == "l")
        else:
            pattern = r"^\[\s*\d+\]\(sec\s+(-?\d+)\).*\(scl\s+(\d+)\).*?0x([0-9a-f]+) (\S+)$"
            for m in re.finditer(pattern, text, re.M):
                section = int(m.group(1))
                if section <= 0 or section > len(self.sections):
                    continue
                name, vma = self.sections[section - 1][0], self.sections[section - 1][1]
                symbol = m.group(4)
                if self.decorated and symbol.startswith("_"):
                    symbol = symbol[1:]
                symbols.setdefault(symbol, (vma + int(m.group(3), 16), None, name,
                                            m.group(2) == "3"))
        return symbols

    def _exports(self):
        """Exported name -> address."""
        if self.kind == "elf":
            return self._elf_dynamic(run(self.objdump, "-T", self.path))
        sys.path.insert(0, __file__.rsplit("/", 1)[0])
        import check_exports
        base = check_exports.pe_image_base(run(self.objdump, "-p", self.path))
        exports, _ = check_exports.pe_exports(self.objdump, self.path)
        return {name: base + export[1] for name, export in exports.items()}

    @staticmethod
    def _elf_dynamic(text):
        exports = {}
        for line in text.splitlines():
            fields = line.split()
            # address, binding, type, section, size, [version,] name
            if len(fields) >= 6 and re.fullmatch(r"[0-9a-f]+", fields[0]) and ".text" in fields:
                exports[fields[-1]] = int(fields[0], 16)
        return exports

    def disassembly(self):
        """All instructions as (address, text), the addresses of all labels, and the
        addresses objdump names in its comments (rip-relative operands)."""
        text = run(self.objdump, "-d", "--no-show-raw-insn", "-j", ".text", self.path)
        instructions, labels, self.comments = [], set(), {}
        for line in text.splitlines():
            m = re.match(r"^([0-9a-f]+) <[^>]+>:$", line)
            if m:
                labels.add(int(m.group(1), 16))
                continue
            m = re.match(r"^\s*([0-9a-f]+):\s+(.*?)\s*$", line)
            if m and m.group(2):
                address, insn = int(m.group(1), 16), m.group(2)
                if self.aarch64:
                    # "//" starts objdump's comment there ("#" marks immediates);
                    # branch targets carry their symbolic names.
                    insn = re.sub(r"\s*//.*$", "", insn)
                    insn = re.sub(r"\s*<[^>]*>", "", insn)
                else:
                    comment = re.search(r"\s+#\s*([0-9a-f]+)?.*$", insn)
                    if comment:
                        insn = insn[:comment.start()]
                        if comment.group(1):
                            self.comments[address] = int(comment.group(1), 16)
                instructions.append((address, re.sub(r"\s+", " ", insn).strip()))
        return instructions, sorted(labels)


# Alignment padding.
NOP = re.compile(r"^(nop[wl]?\b.*|xchg %ax,%ax|(data16 |cs )+nopw.*|int3|"
                 r"lea 0x0\(%([er][sd]i)(,%[er]iz,1)?\),%\3|mov (%[er][sd]i),\5)$")
AARCH64_LANDING_PAD = re.compile(r"^bti( (c|j|jc))?$")


def is_nop(insn):
    return bool(NOP.match(insn))


def without_branch_protection(name, code, binary):
    """`code` without the instructions of control-flow protection, where they
    may stand; any other place is left for the checks to refuse."""
    if not code:
        return code
    first = code[0][1]
    if binary.aarch64:
        if AARCH64_LANDING_PAD.match(first):
            code = code[1:]
        insns = [i for _, i in code if not is_nop(i)]
        signs = insns.count("paciasp")
        checks = [n for n, i in enumerate(insns) if i == "autiasp"]
        if signs or checks:
            if not signs or not checks or any(insns[n + 1:n + 2] != ["ret"] for n in checks):
                fail(f"{name} signs its return address with paciasp but does not check it with "
                     f"autiasp right before each ret: {insns}")
                return code
            print(f"{name}: pac-ret, {signs} paciasp and {len(checks)} autiasp set aside")
            code = [(a, i) for a, i in code if i not in ("paciasp", "autiasp")]
        return code
    if first == f"endbr{binary.bits}":
        return code[1:]
    return code


def body(instructions, labels, start, size):
    """The instructions of the function at `start`, without trailing padding."""
    if size:
        end = start + size
    else:
        end = next((a for a in labels if a > start), float("inf"))
    code = [(a, i) for a, i in instructions if start <= a < end]
    while code and is_nop(code[-1][1]):
        code.pop()
    return code


BYTE_REG = r"%(?:[abcd][lh]|[sd]il|[sb]pl|r\d+b)"
BRANCH = re.compile(r"^(j[a-z]+|call[lq]?|loop\w*)\s+(\*?)([0-9a-f]+|\S+)")
WRITES_MEMORY = re.compile(r"^(mov[a-z]*|add|sub|or|and|xor|inc|dec|not|neg|xchg|cmpxchg|"
                           r"set[a-z]+|pop|st[a-z]*)[bwlq]?\s+(?:.*,)?(\S*\(%[a-z0-9]+.*\))$")


def is_multiply_by_reciprocal_of_41(value):
    for bits in (32, 64):
        for candidate in (value, value + (1 << bits)):
            for n in range(bits, 2 * bits + 8):
                if 0 <= candidate * 41 - (1 << n) < 41:
                    return True
    return False


def check_layout(binary):
    if POOL not in binary.symbols:
        fail("the pool symbol is missing from the symbol table")
        return None
    address, size, section, local = binary.symbols[POOL]
    flags = next((s[3] for s in binary.sections if s[0] == section), "")
    print(f"pool: {address:#x} in {section} ({flags}), size {size}")
    if section != ".bss" or "CONTENTS" in flags:
        fail(f"the pool lies in {section} ({flags}), not in zero-filled storage")
    if address % SLOT_SIZE:
        fail(f"the pool starts at {address:#x}, not on a 64-byte boundary")
    if not local:
        fail("the pool is a global symbol")
    if POOL in binary.exports:
        fail("the pool is exported")
    total = SLOTS * SLOT_SIZE
    if size is not None and size != total:
        fail(f"the pool takes {size} bytes, not {total}")
    sec = next(s for s in binary.sections if s[0] == section)
    if address + total > sec[1] + sec[2]:
        fail("the pool runs past the end of its section")
    for name, (other, _, other_section, _) in binary.symbols.items():
        if other_section == section and address < other < address + total:
            fail(f"{name} at {other:#x} lies inside the pool")
    for name in binary.symbols:
        if name.startswith(("_GLOBAL__sub_I", "_GLOBAL__sub_D")):
            fail(f"static initialiser or finaliser {name}")
    return address


def register_family(name):
    """The 64-bit register a register name is part of: eax, ax, al -> a."""
    m = re.fullmatch(r"r(\d+)[dwb]?", name)
    if m:
        return "r" + m.group(1)
    m = re.fullmatch(r"[re]?([abcd])[xlh]", name) or re.fullmatch(r"[re]?([sd]i|[sb]p)l?", name)
    return m.group(1) if m else name


def writes_register(insn, families):
    """Whether an instruction may change a register of one of the families."""
    if re.match(r"^(cmp|test|push|j|pause|nop)", insn):
        return False
    destination = re.search(r"(?:^|[ ,])%(\w+)$", insn)
    if destination and register_family(destination.group(1)) in families:
        return True
    if re.match(r"^(xchg|xadd|cmpxchg)", insn):
        return any(register_family(r) in families for r in re.findall(r"%(\w+)", insn))
    # One-operand multiplies and divisions, and sign extensions, write a and d.
    if re.match(r"^(mul|div|idiv|c[lqw]t[dqlo]|cwtl)\b", insn) or \
            re.match(r"^imul[bwlq]? [^,]+$", insn):
        return bool(families & {"a", "d"})
    return False


def flag_operands(before, operand):
    """The spellings of the flag's address: the first exchange's memory operand
    and, when that is base plus index, `(%r)` for a register that an earlier
    lea set to the same sum and nothing changed since (clang exchanges through
    the sum and then waits through the register). Returns the spellings and
    the registers that hold the address."""
    m = re.fullmatch(r"\(%(\w+)\)", operand)
    if m:
        return [operand], [m.group(1)]
    m = re.fullmatch(r"\(%(\w+),%(\w+),1\)", operand)
    if not m:
        return [operand], []
    parts = {m.group(1), m.group(2)}
    for n in range(len(before) - 1, -1, -1):
        lea = re.fullmatch(r"lea \(%(\w+),%(\w+),1\),%(\w+)", before[n][1])
        if not lea or {lea.group(1), lea.group(2)} != parts:
            continue
        register = lea.group(3)
        families = {register_family(r) for r in parts | {register}}
        changed = [i for _, i in before[n + 1:] if writes_register(i, families)]
        if not changed and register not in parts:
            return [operand, f"(%{register})"], [register]
    return [operand], []


def check_constructor(code, pool, bits, comments):
    insns = [(a, i) for a, i in code if not is_nop(i)]
    start, end = code[0][0], code[-1][0] + 1
    text = [i for _, i in insns]
    stack = "%rsp" if bits == 64 else "%esp"

    for address, insn in insns:
        m = BRANCH.match(insn)
        if m and (m.group(1).startswith("call") or m.group(2) or
                  not (start <= int(m.group(3), 16) < end)):
            fail(f"constructor leaves the function: {insn}")
        if re.match(r"^(int|syscall|sysenter|lock|mfence|cmpxchg)", insn):
            fail(f"constructor executes {insn}")

    if not any(re.match(r"^(i?mul|mulx|i?div)", i) for i in text):
        fail("constructor has no multiply or division for the slot index")
    immediates = [int(v, 16) for i in text for v in re.findall(r"\$0x([0-9a-f]+)", i)]
    if 41 not in immediates and not any(is_multiply_by_reciprocal_of_41(v) for v in immediates):
        fail("constructor shows neither 41 nor a reciprocal of 41")
    if pool is not None and not any(
            pool in [int(v, 16) for v in re.findall(r"0x([0-9a-f]+)", i)] or comments.get(a) == pool
            for a, i in insns):
        fail("constructor does not address the pool")

    exchanges = [(n, a, i) for n, (a, i) in enumerate(insns) if i.startswith("xchg")]
    if not exchanges:
        fail("constructor has no xchg")
        return
    m = re.match(rf"^xchg (?:{BYTE_REG},(\S*\([^)]*\))|(\S*\([^)]*\)),{BYTE_REG})$",
                 exchanges[0][2])
    if not m:
        fail(f"the first exchange is not byte-wide on memory: {exchanges[0][2]}")
        return
    first = exchanges[0][0]
    aliases, flag_regs = flag_operands(insns[:first], m.group(1) or m.group(2))
    if not flag_regs:
        fail(f"the flag's address {aliases[0]} is in no register the guard could store")

    def names_flag(insn):
        return any(alias in insn for alias in aliases)

    for _, _, insn in exchanges:
        if not names_flag(insn) or not re.search(BYTE_REG, insn):
            fail(f"another exchange: {insn}")

    if not any(re.match(rf"^mov[lq]? %({'|'.join(flag_regs)}),\(%(?!{stack[1:]})\w+\)$", i)
               for _, i in insns[:first]):
        fail(f"constructor does not store the slot ({', '.join(flag_regs)}) into the guard "
             "before xchg")

    targets = {int(m.group(3), 16) for _, i in insns for m in [BRANCH.match(i)] if m}
    pauses = [n for n, (_, i) in enumerate(insns) if i == "pause"]
    loads = 0
    for n, (address, insn) in enumerate(insns):
        if not names_flag(insn) or insn.startswith("xchg"):
            continue
        if WRITES_MEMORY.match(insn) and not re.match(r"^(cmp|test)", insn) and \
                any(insn.endswith(alias) for alias in aliases):
            fail(f"constructor writes the flag plainly: {insn}")
            continue
        loads += 1
        # The read must be reachable only through the hint right before it.
        if n == 0 or insns[n - 1][1] != "pause" or address in targets:
            fail(f"plain read of the flag without pause right before it: {insn}")
        else:
            print(f"wait loop: pause; {insn}")
    if not loads:
        fail("constructor never reads the flag while waiting")
    if not pauses:
        fail("constructor issues no pause")
    elif not any(start <= t <= insns[pauses[0]][0] for t in targets):
        fail("constructor has no loop back to its wait")


def check_destructor(code, bits):
    insns = [i for _, i in code if not is_nop(i)]
    print("destructor:", "; ".join(insns))
    if not insns or not insns[-1].startswith("ret"):
        fail("destructor does not end in ret")
    stores = [i for i in insns if WRITES_MEMORY.match(i)]
    if len(stores) != 1 or not re.match(r"^movb \$0x0,\(%\w+\)$", stores[0]):
        fail(f"destructor's stores are {stores}, not one plain byte store of 0")
    for insn in insns:
        if re.match(r"^(lock|xchg|cmpxchg|[mls]fence|call|jmp|int|syscall)", insn):
            fail(f"destructor executes {insn}")
    if len(insns) != 3:
        fail(f"destructor takes {len(insns)} instructions, expected load, store, ret")


def check_thread_fence(code, bits):
    insns = [i for _, i in code if not is_nop(i)]
    print("thread_fence:", "; ".join(insns))
    expected = ["lock orq $0x0,(%rsp)" if bits == 64 else "lock orl $0x0,(%esp)", "ret"]
    if insns != expected:
        fail(f"thread_fence is {insns}, expected {expected}")


def check_signal_fence(code):
    insns = [i for _, i in code if not is_nop(i)]
    print("signal_fence:", "; ".join(insns))
    if insns != ["ret"]:
        fail(f"signal_fence is {insns}, expected a bare ret")


def check_dllmain(binary, instructions, labels):
    if binary.dllmain not in binary.symbols:
        return
    address = binary.symbols[binary.dllmain][0]
    insns = [i for _, i in body(instructions, labels, address, None) if not is_nop(i)]
    print("DllMain:", "; ".join(insns))
    # __stdcall on i386 pops its three arguments; x86-64 has one convention.
    expected = ["mov $0x1,%eax", "ret $0xc" if binary.bits == 32 else "ret"]
    if insns != expected:
        fail(f"DllMain does more than return TRUE: {insns}")


def check_code(binary):
    instructions, labels = binary.disassembly()
    code = {}
    for name in (CTOR, DTOR, THREAD_FENCE, SIGNAL_FENCE):
        if name not in binary.exports:
            fail(f"{name} is not exported")
            return
        size = binary.symbols.get(name, (0, None))[1]
        code[name] = without_branch_protection(
            name, body(instructions, labels, binary.exports[name], size), binary)
        if not code[name]:
            fail(f"no code found for {name}")
            return
    pool = binary.symbols.get(POOL, (None,))[0]
    if binary.aarch64:
        import check_lockpool_aarch64
        check_lockpool_aarch64.check_code(code, pool, fail)
        return
    check_constructor(code[CTOR], pool, binary.bits, binary.comments)
    check_destructor(code[DTOR], binary.bits)
    check_thread_fence(code[THREAD_FENCE], binary.bits)
    check_signal_fence(code[SIGNAL_FENCE])
    check_dllmain(binary, instructions, labels)


def check_declared_alignment(kind, objdump, objects):
    defining = [b for b in (Binary(kind, objdump, o, object_file=True) for o in objects)
                if POOL in b.symbols]
    if len(defining) != 1:
        fail(f"{len(defining)} of the object files define the pool, not one")
        return
    obj = defining[0]
    address, _, section, _ = obj.symbols[POOL]
    _, vma, _, _, alignment = next(s for s in obj.sections if s[0] == section)
    print(f"pool declared in {section} of {obj.path}: offset {address - vma:#x}, "
          f"section aligned to {alignment} bytes")
    if alignment < SLOT_SIZE:
        fail(f"the pool's section is aligned to {alignment} bytes only, not {SLOT_SIZE}")
    if (address - vma) % SLOT_SIZE:
        fail(f"the pool lies at offset {address - vma:#x} of its section, not on a 64-byte boundary")


def main():
    kind, objdump, path = sys.argv[1:4]
    options = sys.argv[4:]
    layout_only = "--layout-only" in options
    # CMake may hand several objects over as one ;-separated list.
    objects = [o for arg in options[options.index("--objects") + 1:] for o in arg.split(";") if o] \
        if "--objects" in options else []
    binary = Binary(kind, objdump, path)
    check_layout(binary)
    if objects:
        check_declared_alignment(kind, objdump, objects)
    if not layout_only:
        check_code(binary)
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
