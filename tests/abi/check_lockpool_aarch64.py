"""The code checks of check_lockpool.py for an AArch64 vekra_atomic.

Read from the disassembly of each exported entry point:
  * the constructor computes the remainder by 41 (a udiv, or a umulh with the
    reciprocal built by mov/movk), addresses the pool (adrp + add), stores the
    slot's address into the guard before its first exchange, and calls
    nothing;
  * every exchange is byte-wide with acquire ordering on the flag: swpab or
    swpalb, or ldaxrb followed at once by stxrb/stlxrb and a cbnz back to the
    ldaxrb when the store-exclusive failed; it writes the 1 that a mov put
    into its register;
  * every plain read of the flag is an ldrb right after a yield that no branch
    skips;
  * following every path: from the entry the first flag access is an
    exchange; after an exchange the constructor returns only when it gave 0
    and otherwise reads before it exchanges again; after a read it exchanges
    again only when that read gave 0;
  * the destructor is ldr of the slot, one stlrb of wzr into it, and ret;
  * thread_fence is dmb ish and ret; signal_fence only returns.
"""
import re

import check_lockpool as common

BRANCH = re.compile(r"^(b|b\.\w+|bl|cbn?z|tbn?z)\s+(?:(?:[wx]\d+|[wx]zr),\s*)?(?:#\w+,\s*)?"
                    r"([0-9a-f]+)$")
INDIRECT = re.compile(r"^(blr|br|bl|svc|hvc|smc|brk|udf|eret)\b")
MEMORY = re.compile(r"^(\w+)\s+(.*?),?\s*\[(\w+)(?:,\s*#?(-?\w+))?\]!?(?:,\s*#-?\w+)?$")


def memory_operand(insn):
    """(mnemonic, register operands, base register) of a load or store, or None."""
    m = MEMORY.match(insn)
    if not m or m.group(4) not in (None, "0", "0x0"):
        return None
    return m.group(1), [r.strip() for r in m.group(2).split(",") if r.strip()], m.group(3)


def x(register):
    """The 64-bit name of a general register (w3 -> x3)."""
    return re.sub(r"^w", "x", register)


class Constructor:
    def __init__(self, code, pool, fail):
        self.insns = [(a, i) for a, i in code if not common.is_nop(i)]
        self.start, self.end = code[0][0], code[-1][0] + 4
        self.index = {a: n for n, (a, _) in enumerate(self.insns)}
        self.pool, self.fail = pool, fail
        self.exchanges = {}  # index -> (result register, index after the exchange)
        self.reads = {}  # index -> register read into
        self.flag = None

    def target(self, address):
        """The index a branch to `address` goes on at: padding and the set-aside
        return-address checks run into the next instruction kept."""
        if not self.start <= address < self.end:
            return None
        return next((n for n, (a, _) in enumerate(self.insns) if a >= address), None)

    def check(self):
        self.check_leaves_nothing()
        self.check_slot_choice()
        self.find_exchanges()
        if not self.exchanges:
            return
        self.find_reads()
        self.check_paths()

    def check_leaves_nothing(self):
        for _, insn in self.insns:
            m = BRANCH.match(insn)
            if INDIRECT.match(insn) or (m and not self.start <= int(m.group(2), 16) < self.end):
                self.fail(f"constructor leaves the function: {insn}")
            if re.match(r"^(dmb|dsb|isb|wfe|wfi|sev|stlr|stllr|cas|ldadd|ldset|ldclr|ldeor)",
                        insn):
                self.fail(f"constructor executes {insn}")

    def constants(self):
        """Every immediate the constructor uses, with mov/movk sequences joined."""
        values, building = [], {}
        for _, insn in self.insns:
            m = re.match(r"^mov (\w+), #(0x[0-9a-f]+|\d+)$", insn)
            if m:
                building[x(m.group(1))] = int(m.group(2), 0)
                values.append(building[x(m.group(1))])
                continue
            m = re.match(r"^movk (\w+), #(0x[0-9a-f]+|\d+)(?:, lsl #(\d+))?$", insn)
            if m and x(m.group(1)) in building:
                shift = int(m.group(3) or 0)
                value = building[x(m.group(1))] & ~(0xFFFF << shift)
                building[x(m.group(1))] = value | (int(m.group(2), 0) << shift)
                values.append(building[x(m.group(1))])
                continue
            values += [int(v, 0) for v in re.findall(r"#(0x[0-9a-f]+|\d+)", insn)]
        return values

    def check_slot_choice(self):
        text = [i for _, i in self.insns]
        if not any(re.match(r"^(umulh|udiv)\b", i) for i in text):
            self.fail("constructor has no umulh or udiv for the slot index")
        values = self.constants()
        if 41 not in values and not any(common.is_multiply_by_reciprocal_of_41(v) for v in values):
            self.fail("constructor shows neither 41 nor a reciprocal of 41")
        if self.pool is None:
            return
        pages = {}
        for _, insn in self.insns:
            m = re.match(r"^adrp (\w+), ([0-9a-f]+)$", insn)
            if m:
                pages[m.group(1)] = int(m.group(2), 16)
            m = re.match(r"^add (\w+), (\w+), #(0x[0-9a-f]+|\d+)$", insn)
            if m and m.group(2) in pages and pages[m.group(2)] + int(m.group(3), 0) == self.pool:
                return
        self.fail("constructor does not address the pool")

    def find_exchanges(self):
        for n, (_, insn) in enumerate(self.insns):
            access = memory_operand(insn)
            if not access:
                continue
            mnemonic, registers, base = access
            if mnemonic in ("swpab", "swpalb"):
                self.exchange(n, base, registers[1], registers[0], n + 1)
            elif mnemonic.startswith("swp"):
                self.fail(f"exchange not byte-wide with acquire ordering: {insn}")
            elif mnemonic == "ldaxrb":
                self.exclusive_pair(n, base, registers[0])
            elif mnemonic.startswith(("ldxr", "ldaxr", "ldxp", "ldaxp")):
                self.fail(f"exclusive load not byte-wide with acquire ordering: {insn}")
        if not self.exchanges:
            self.fail("constructor has no byte-wide exchange with acquire ordering")
            return
        first = min(self.exchanges)
        if not any(re.match(rf"^str {self.flag}, \[(?!sp\b)x\d+\]$", i)
                   for _, i in self.insns[:first]):
            self.fail(f"constructor does not store the slot ({self.flag}) into the guard "
                      "before its first exchange")

    def exclusive_pair(self, n, base, result):
        """ldaxrb; stxrb (or stlxrb) of the same byte; cbnz back on failure."""
        if n + 2 >= len(self.insns):
            self.fail("ldaxrb at the end of the constructor")
            return
        store = memory_operand(self.insns[n + 1][1])
        retry = re.match(r"^cbnz (w\d+), ([0-9a-f]+)$", self.insns[n + 2][1])
        if not store or store[0] not in ("stxrb", "stlxrb") or store[2] != base:
            self.fail(f"ldaxrb not followed by stxrb on [{base}]: {self.insns[n + 1][1]}")
            return
        status, value = store[1][0], store[1][1]
        if not retry or retry.group(1) != status or int(retry.group(2), 16) != self.insns[n][0]:
            self.fail(f"store-exclusive not retried from its ldaxrb: {self.insns[n + 2][1]}")
            return
        self.exchange(n, base, result, value, n + 3)

    def exchange(self, n, base, result, value, after):
        if self.flag is None:
            self.flag = base
        elif base != self.flag:
            self.fail(f"an exchange on [{base}] besides the flag [{self.flag}]")
        if not any(re.match(rf"^mov {value}, #(0x1|1)$", i) for _, i in self.insns[:n]):
            self.fail(f"the exchange at {self.insns[n][0]:#x} writes {value}, never set to 1")
        self.exchanges[n] = (result, after)
        print(f"exchange: {'; '.join(i for _, i in self.insns[n:after])}")

    def find_reads(self):
        targets = {int(m.group(2), 16) for _, i in self.insns for m in [BRANCH.match(i)] if m}
        inside = {k for n, (_, after) in self.exchanges.items() for k in range(n, after)}
        for n, (address, insn) in enumerate(self.insns):
            access = memory_operand(insn)
            if n in inside:
                continue
            if re.match(rf"^str {self.flag}, \[(?!sp\b)x\d+\]$", insn):
                continue  # the guard's field
            if access and access[0].startswith("st"):
                self.fail(f"constructor writes memory besides its exchange: {insn}")
            elif access and access[2] == self.flag:
                if access[0] != "ldrb":
                    self.fail(f"the flag is read by {insn}, not a plain ldrb")
                elif n == 0 or self.insns[n - 1][1] != "yield" or address in targets:
                    self.fail(f"plain read of the flag without yield right before it: {insn}")
                else:
                    print(f"wait loop: yield; {insn}")
                self.reads[n] = access[1][0]
            elif re.match(r"^(ld|st)", insn):
                self.fail(f"constructor accesses other memory: {insn}")
        if not self.reads:
            self.fail("constructor never reads the flag while waiting")

    # The walks below follow every path through the constructor, tracking
    # whether the register that the last exchange or read of the flag wrote is
    # known to be 0, known not to be, or unknown.

    def successors(self, n, register, state, flags):
        """(index, state, flags) after instruction n; flags: the condition flags
        reflect `register` compared with 0."""
        insn = self.insns[n][1]
        following = n + 1
        m = BRANCH.match(insn)
        if insn.startswith("ret"):
            return []
        if m:
            target = self.target(int(m.group(2), 16))
            if target is None:
                if self.start <= int(m.group(2), 16) < self.end:
                    self.fail(f"branch to no instruction of the constructor: {insn}")
                return []
            mnemonic = m.group(1)
            if mnemonic == "b":
                return [(target, state, flags)]
            tested = re.match(r"^cbn?z (\w+),", insn)
            if tested and x(tested.group(1)) == x(register):
                zero, other = (target, following) if mnemonic == "cbz" else (following, target)
                return [(zero, "zero", flags), (other, "nonzero", flags)]
            if mnemonic in ("b.eq", "b.ne") and flags:
                zero, other = (target, following) if mnemonic == "b.eq" else (following, target)
                return [(zero, "zero", flags), (other, "nonzero", flags)]
            return [(target, state, flags), (following, state, flags)]
        if re.match(rf"^(tst {register}, #0xff|cmp {register}, #0x0|ands wzr, {register}, #0xff)$",
                    insn):
            return [(following, state, True)]
        if re.match(r"^(cmp|cmn|tst|adds|subs|ands|bics|ccmp|ccmn)\b", insn):
            flags = False
        destination = re.match(r"^(?!st)\w+ (\w+)", insn)
        if destination and x(destination.group(1)) == x(register):
            state, flags = "unknown", False
        return [(following, state, flags)]

    def walk(self, start, register, on_event):
        """Calls on_event(kind, index, state) at each exchange, read and return
        reached from `start`, itself included; a walk stops at each of them."""
        seen, pending = set(), [(start, "unknown", False)]
        while pending:
            n, state, flags = pending.pop()
            if (n, state, flags) in seen:
                continue
            seen.add((n, state, flags))
            if n >= len(self.insns):
                self.fail("the constructor runs off its end")
                continue
            if n in self.exchanges:
                on_event("exchange", n, state)
                continue
            if n in self.reads:
                on_event("read", n, state)
                continue
            if self.insns[n][1].startswith("ret"):
                on_event("ret", n, state)
            pending += self.successors(n, register, state, flags)

    def check_paths(self):
        def from_entry(kind, n, _):
            if kind != "exchange":
                self.fail(f"on a path from the entry the first flag access is not the exchange "
                          f"but {self.insns[n][1]}")

        self.walk(0, "none", from_entry)

        for n, (result, after) in self.exchanges.items():
            def from_exchange(kind, k, state, n=n):
                if kind == "exchange":
                    self.fail(f"the exchange at {self.insns[n][0]:#x} is followed by another "
                              f"without a read between them")
                elif kind == "ret" and state != "zero":
                    self.fail(f"the constructor returns after the exchange at "
                              f"{self.insns[n][0]:#x} without knowing it gave 0")

            self.walk(after, result, from_exchange)

        for n, register in self.reads.items():
            def from_read(kind, k, state, n=n):
                if kind == "exchange" and state != "zero":
                    self.fail(f"the exchange at {self.insns[k][0]:#x} is retried without the "
                              f"read at {self.insns[n][0]:#x} having seen 0")
                elif kind == "ret":
                    self.fail(f"the constructor returns after the read at "
                              f"{self.insns[n][0]:#x} without exchanging")

            self.walk(n + 1, register, from_read)


def check_destructor(code, fail):
    insns = [i for _, i in code if not common.is_nop(i)]
    print("destructor:", "; ".join(insns))
    m = re.match(r"^ldr (x\d+), \[x0\]$", insns[0]) if insns else None
    if not m or insns[1:] != [f"stlrb wzr, [{m.group(1)}]", "ret"]:
        fail(f"destructor is {insns}, expected ldr of the slot, one stlrb of wzr into it, ret")


def check_thread_fence(code, fail):
    insns = [i for _, i in code if not common.is_nop(i)]
    print("thread_fence:", "; ".join(insns))
    if insns != ["dmb ish", "ret"]:
        fail(f"thread_fence is {insns}, expected ['dmb ish', 'ret']")


def check_signal_fence(code, fail):
    insns = [i for _, i in code if not common.is_nop(i)]
    print("signal_fence:", "; ".join(insns))
    if insns != ["ret"]:
        fail(f"signal_fence is {insns}, expected a bare ret")


def check_code(code, pool, fail):
    """code: entry point name -> its instructions, as check_lockpool finds them."""
    Constructor(code[common.CTOR], pool, fail).check()
    check_destructor(code[common.DTOR], fail)
    check_thread_fence(code[common.THREAD_FENCE], fail)
    check_signal_fence(code[common.SIGNAL_FENCE], fail)
