#!/usr/bin/env python3
"""Turns one run of the benchmarks into bench/RESULTS.md and bench/throughput.png.

usage: report.py <results dir> <bench dir>

The results dir holds what scripts/bench.sh wrote: <target>_system.json,
<target>_atomic.json and <target>_result.json (Google Benchmark's JSON) for the
targets host, mingw32 and mingw64, instr.txt (instructions per call, in
hundredths), host_scan.json (bench/scan_bench.py: vekra-err --scan beside grep)
and machine.txt.
Every ratio on the page is taken between medians of one program's run, in which
the repetitions of all its benchmarks were interleaved, except where the program
also timed the two in alternation (paired_<a>_vs_<b>): then the summary takes
that benchmark's "ratio" counter, and shows the ratio of medians beside it.
"""

import json
import os
import re
import subprocess
import sys

TARGETS = [("host", "host: x86-64 Linux"), ("mingw32", "Windows: i686 under Wine"),
           ("mingw64", "Windows: x86-64 under Wine")]


def load(path, program=0):
    """run_name -> {'ns', 'rate', 'cv', 'allocs', 'error', 'order'} from the median aggregates.

    'order' sorts the runs as the program registers them (random interleaving
    shuffles the order in which Google Benchmark writes them)."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    runs, stats = {}, {}
    for b in data.get("benchmarks", []):
        # Google Benchmark names a run with its own repetition count "…/repeats:N".
        name = re.sub(r"/repeats:\d+", "", b["run_name"])
        order = (program, b.get("family_index", 0), b.get("per_family_instance_index", 0))
        if b.get("error_occurred"):
            runs[name] = {"error": b.get("error_message", "error"), "order": order}
            continue
        if b.get("run_type") != "aggregate":
            continue
        ns = b["real_time"] * scale[b.get("time_unit", "ns")]
        stats.setdefault(name, {})[b["aggregate_name"]] = (ns, b)
    for name, agg in stats.items():
        if "median" not in agg:
            continue
        ns, b = agg["median"]
        mean = agg.get("mean", (ns, b))[0]
        sd = agg.get("stddev", (0.0, b))[0]
        runs[name] = {
            "ns": ns,
            "rate": b.get("items_per_second"),
            "cv": sd / mean if mean else 0.0,
            "allocs": b.get("allocs_per_call"),
            "paired": b.get("ratio"),
            "reps": b.get("repetitions"),
            "order": (program, b.get("family_index", 0), b.get("per_family_instance_index", 0)),
        }
    return runs


def fmt_ratio(x):
    return "—" if x is None else f"{x:.2f}×"


class Page:
    def __init__(self, results):
        self.results = results
        self.data = {}
        for target, _ in TARGETS:
            self.data[target] = {}
            for index, prog in enumerate(("system", "atomic", "result")):
                self.data[target].update(
                    load(os.path.join(results, f"{target}_{prog}.json"), index))
        self.machine = {}
        mpath = os.path.join(results, "machine.txt")
        if os.path.exists(mpath):
            for line in open(mpath):
                if ":" in line:
                    k, v = line.split(":", 1)
                    self.machine[k.strip()] = v.strip()
        self.instr = self.load_instr(os.path.join(results, "instr.txt"))
        spath = os.path.join(results, "host_scan.json")
        self.scan = json.load(open(spath)) if os.path.exists(spath) else None

    @staticmethod
    def load_instr(path):
        """(target, who, part) -> instructions per call (the file holds hundredths)."""
        out = {}
        if os.path.exists(path):
            for line in open(path):
                f = line.split()
                if len(f) == 4:
                    out[(f[0], f[1], f[2])] = int(f[3]) / 100
        return out

    def ns(self, target, name):
        r = self.data[target].get(name)
        return r.get("ns") if r else None

    def rate(self, target, name):
        r = self.data[target].get(name)
        return r.get("rate") if r else None

    def ratio(self, target, a, b):
        x, y = self.ns(target, a), self.ns(target, b)
        return x / y if x and y else None

    @staticmethod
    def paired_name(a, b):
        """paired_<a>_vs_<b>/<arg> for a = <a>/<arg> and b = <b>/<arg>."""
        base_a, _, arg = a.partition("/")
        base_b = b.partition("/")[0]
        return f"paired_{base_a}_vs_{base_b}" + (f"/{arg}" if arg else "")

    def paired(self, target, a, b):
        r = self.data[target].get(self.paired_name(a, b))
        return r.get("paired") if r else None

    # The same machine code at two addresses, paired: how far from 1 the place
    # of a function alone moves a paired ratio, at each failure rate.
    PLACEMENT_CONTROL = "chain_expected_void_if", "chain_expected_void_if_copy"

    def placement_stray(self, target, arg):
        a, b = self.PLACEMENT_CONTROL
        control = self.paired(target, f"{a}/{arg}", f"{b}/{arg}")
        return None if control is None else abs(control - 1)

    def placement_note(self, target, a, paired, goal):
        """For a missed goal no further off than placement moves the control."""
        arg = a.partition("/")[2]
        stray = self.placement_stray(target, arg) if arg else None
        if stray is None or paired <= goal or paired - goal > stray:
            return ""
        return f"; within what placement moves (±{stray:.3f})"

    # -- the summary --------------------------------------------------------------

    @staticmethod
    def verdict(value, op, goal):
        if value is None:
            return "not measured"
        ok = value <= goal if op == "<=" else value >= goal
        # More decimals where two would round onto the goal.
        digits = 2
        while round(value, digits) == goal and digits < 5:
            digits += 1
        shown = f"{value:.{digits}f}"
        return f"{shown}× {'**met**' if ok else '**missed**'}"

    def cell(self, target, pairs, op, goal, invert=False):
        """One cell: each (label, a, b) pair is ratio t(a)/t(b) (or its inverse)."""
        parts = []
        for label, a, b in pairs:
            r = self.ratio(target, a, b)
            paired = self.paired(target, a, b)
            if invert:
                r = 1 / r if r is not None else None
                paired = 1 / paired if paired is not None else None
            if paired is not None:
                text = f"{self.verdict(paired, op, goal)} (medians: {fmt_ratio(r)})"
                text += self.placement_note(target, a, paired, goal)
            else:
                text = self.verdict(r, op, goal)
            parts.append(f"{label}: {text}" if label else text)
        return "<br>".join(parts)

    def scan_cell(self, target):
        """vekra-err --scan: throughput, its time over grep's and the peak memory."""
        if target != "host":
            return "on the host only (grep is the host's)"
        if not self.scan:
            return "not measured"
        s = self.scan
        rate = s["scan_mb_per_s"]
        ratio = s["ratio_to_grep"]
        peak = s["peak_bytes"] / 2**20
        return (f"{rate:.0f} MB/s {'**met**' if rate >= 100 else '**missed**'}<br>"
                f"grep: {s['grep_mb_per_s']:.0f} MB/s, {self.verdict(ratio, '<=', 5)}<br>"
                f"peak {peak:.1f} MiB {'**met**' if peak < 64 else '**missed**'}")

    def report_cell(self, target, pairs):
        parts = []
        for label, a, b in pairs:
            r = self.ratio(target, a, b)
            parts.append(f"{label}: {fmt_ratio(r)}" if label else fmt_ratio(r))
        return "<br>".join(parts)

    def scaling(self, target):
        one = self.rate(target, "guard_distinct_slots/real_time/threads:1")
        rows = []
        n = 1
        while True:
            r = self.rate(target, f"guard_distinct_slots/real_time/threads:{n}")
            if r is None:
                break
            rows.append((n, r, r / (n * one) if one else None))
            n += 1
        return rows

    def scaling_cell(self, target):
        rows = self.scaling(target)
        if not rows:
            return "not measured"
        worst = min(rows, key=lambda t: t[2])
        ok = worst[2] >= 0.8
        return (f"worst {worst[2]:.2f}× N at N = {worst[0]} {'**met**' if ok else '**missed**'}"
                f"<br>at N = {rows[-1][0]}: {rows[-1][2]:.2f}× N")

    def one_slot_cell(self, target):
        parts = []
        for n in (2, 4, 8):
            g = self.rate(target, f"guard_one_slot/real_time/threads:{n}")
            r = self.rate(target, f"ref_guard_one_slot/real_time/threads:{n}")
            m = self.rate(target, f"std_mutex_one_slot/real_time/threads:{n}")
            if not g or not r:
                parts.append(f"{n} threads: not measured")
                continue
            text = self.verdict(g / r, ">=", 0.9)
            mutex = f"; std::mutex {m / g:.2f}× the guard" if m else ""
            parts.append(f"{n} threads: {text}{mutex}")
        return "<br>".join(parts)

    def instr_cell(self, target):
        v = self.instr.get((target, "vekra", "all"))
        if v is None:
            return "not measured"
        return f"{v:.1f} instructions/call {'**met**' if v <= 25 else '**missed**'}"

    def alloc_cell(self):
        data = self.data["host"]
        if not data:
            return "not measured"
        bad, messages = [], []
        for name, r in sorted(data.items()):
            a = r.get("allocs")
            if a is None:
                continue
            if name.startswith("chain_throwing"):
                continue  # a thrown exception is allocated
            limit = 1.0 if "message" in name else 0.0
            if a > limit + 1e-6:
                bad.append(f"{name} {a:.3f}")
            elif "message" in name:
                messages.append(f"`{name}` {a:.2f}")
        if bad:
            return "**missed**: " + ", ".join(bad)
        return "**met**: 0 on every other path; " + ", ".join(messages)

    def name_of_cell(self, target):
        ns = self.ns(target, "name_of_vekra")
        if ns is None:
            return "not measured"
        text = f"{ns:.1f} ns"
        if target == "host":
            text += " **met**" if ns <= 30 else " **missed**"
        return text + f" ({fmt_ratio(self.ratio(target, 'name_of_vekra', 'name_of_switch'))} the switch)"

    RATES = (0, 1, 50)

    def chain_cell(self, target, mine, theirs, goal=None):
        pairs = [(f"{rate} %", f"{mine}/{rate}", f"{theirs}/{rate}") for rate in self.RATES]
        if goal is None:
            return self.report_cell(target, pairs)
        return self.cell(target, pairs, "<=", goal)

    def monadic_cell(self, target):
        parts = []
        for kind in ("int", "string", "void"):
            for mode, label in (("ok", "succeeding"), ("fail", "failing")):
                a = self.instr.get((target, "chain", f"{kind}_monadic/{mode}"))
                b = self.instr.get((target, "chain", f"{kind}_if/{mode}"))
                if a is None or b is None:
                    parts.append(f"{kind}, {label}: not counted")
                    continue
                per_step = (a - b) / 4
                ok = per_step <= 2
                parts.append(f"{kind}, {label}: {a:.1f} vs {b:.1f} ({per_step:+.2f}/step) "
                             f"{'**met**' if ok else '**missed**'}")
        return "<br>".join(parts)

    def alternatives_cell(self, target):
        parts = [self.report_cell(target, [
            (f"out-parameter, {rate} %", f"chain_int_if/{rate}", f"chain_outparam/{rate}")
            for rate in self.RATES])]
        parts.append(self.report_cell(target, [
            (f"exceptions, {rate} %", f"chain_int_if/{rate}", f"chain_throwing/{rate}")
            for rate in self.RATES]))
        thrown = self.ns(target, "chain_throwing/100")
        if thrown:
            parts.append(f"a throw and catch: {thrown:.0f} ns")
        return "<br>".join(parts)

    def chain_table(self):
        forms = [("chain_int_if", "`result<int>`, by hand"),
                 ("chain_int_monadic", "`result<int>`, `and_then`"),
                 ("chain_expected_int_if", "`std::expected<int>`, by hand"),
                 ("chain_expected_int_monadic", "`std::expected<int>`, `and_then`"),
                 ("chain_string_if", "`result<std::string>`, by hand"),
                 ("chain_string_monadic", "`result<std::string>`, `and_then`"),
                 ("chain_expected_string_if", "`std::expected<std::string>`, by hand"),
                 ("chain_expected_string_monadic", "`std::expected<std::string>`, `and_then`"),
                 ("chain_void_if", "`result<void>`, by hand"),
                 ("chain_void_monadic", "`result<void>`, `and_then`"),
                 ("chain_expected_void_if", "`std::expected<void>`, by hand"),
                 ("chain_expected_void_monadic", "`std::expected<void>`, `and_then`"),
                 ("chain_outparam", "int + `error_code&`"),
                 ("chain_throwing", "exceptions")]
        head = [f"{label}: ns at {' / '.join(str(r) for r in self.RATES)} %; instructions "
                "succeeding / failing" for _, label in TARGETS]
        out = ["| chain | " + " | ".join(head) + " |", "|---|" + "---|" * len(TARGETS)]
        for name, label in forms:
            cells = []
            for target, _ in TARGETS:
                times = [self.ns(target, f"{name}/{rate}") for rate in self.RATES]
                counts = [self.instr.get((target, "chain", f"{name[len('chain_'):]}/{mode}"))
                          for mode in ("ok", "fail")]
                if not any(times) and not any(counts):
                    cells.append("—")
                    continue
                text = " / ".join("—" if x is None else f"{x:.2f}" for x in times)
                if any(c is not None for c in counts):
                    text += "; " + " / ".join("—" if c is None else f"{c:.1f}" for c in counts)
                cells.append(text)
            out.append(f"| {label} | " + " | ".join(cells) + " |")
        return "\n".join(out)

    def summary(self):
        rows = [
            ("guard constructor + destructor on a free slot", "ref_guard: the same work in a "
             "shared library of ours, same call", "≤ 1.10×",
             lambda t: self.cell(t, [("", "guard_free_slot", "ref_guard_free_slot")], "<=", 1.10)),
            ("the same", "`std::mutex` lock + unlock (how much faster the guard is)",
             "≥ 1.15× faster",
             lambda t: self.cell(t, [("", "std_mutex_free", "guard_free_slot")], ">=", 1.15)),
            ("the same", "plain test-and-set spinlock, inline (guard time / spinlock time)",
             "report",
             lambda t: self.report_cell(t, [("", "guard_free_slot", "tas_spinlock_free")])),
            ("N threads on distinct slots, N = 1 … cores − 1", "N × one thread", "≥ 0.8 × N",
             self.scaling_cell),
            ("2, 4, 8 threads on one slot (throughput)", "ref_guard (our test-and-test-and-set "
             "lock); `std::mutex` beside it", "≥ 0.9× ref", self.one_slot_cell),
            ("24-byte load / store through `locked_atomic`", "`__atomic_load` / `__atomic_store` "
             "(libatomic): how much faster the guard is", "report; aim > 1×",
             lambda t: self.report_cell(t, [("load", "load24_libatomic", "load24_locked_atomic"),
                                            ("store", "store24_libatomic",
                                             "store24_locked_atomic")])),
            ("`thread_fence`", "bare `lock or` on the stack, inline", "≤ 1.1×",
             lambda t: self.cell(t, [("", "fence_thread_fence", "fence_lock_or_inline")], "<=",
                                 1.1)),
            ("`thread_fence`", "`mfence`, inline (how much faster)", "≥ 5× faster",
             lambda t: self.cell(t, [("", "fence_mfence", "fence_thread_fence")], ">=", 5)),
            ("`default_error_condition`, random mix", "flat array of the same mapping, same "
             "virtual call", "≤ 2×",
             lambda t: self.cell(t, [("", "default_condition_vekra/65536",
                                      "default_condition_flat_array/65536")], "<=", 2) +
             "<br>" + self.report_cell(t, [("cycle of 4096 (learnt)",
                                            "default_condition_vekra/4096",
                                            "default_condition_flat_array/4096")])),
            ("the same, instructions per call", "—", "≤ 25 instructions/call (host: callgrind; "
             "Windows: single-stepping)", self.instr_cell),
            ("code == condition, code == code", "`std::error_code` == `std::error_condition`; "
             "`std::error_code` == `std::error_code`", "≤ 1.1×",
             lambda t: self.cell(t, [
                 ("mapped", "code_eq_condition_mapped_vekra", "code_eq_condition_mapped_std"),
                 ("unmapped", "code_eq_condition_unmapped_vekra",
                  "code_eq_condition_unmapped_std"),
                 ("code == code", "code_eq_code_vekra", "code_eq_code_std")], "<=", 1.1)),
            ("`system_category().message(v)`", "bare `FormatMessageA` + `LocalFree`", "≤ 1.1×",
             lambda t: "no FormatMessageA on the host" if t == "host" else self.cell(t, [
                 ("v = 5", "message_vekra/5", "message_format_message/5"),
                 ("no text", "message_vekra/707406378", "message_format_message/707406378")],
                 "<=", 1.1)),
            ("`message_utf8(v, system_category())`", "FormatMessageW (allocating) + "
             "WideCharToMultiByte into a std::string, by hand", "≤ 1.05×",
             lambda t: "no FormatMessageW on the host" if t == "host" else self.cell(t, [
                 ("v = 5", "message_utf8_vekra/5", "message_utf8_by_hand/5"),
                 ("no text", "message_utf8_vekra/707406378",
                  "message_utf8_by_hand/707406378")], "<=", 1.05)),
            ("the same", "both calls into stack buffers, no allocation", "report",
             lambda t: "no FormatMessageW on the host" if t == "host" else self.report_cell(t, [
                 ("v = 5", "message_utf8_vekra/5", "message_utf8_stack_buffer/5"),
                 ("no text", "message_utf8_vekra/707406378",
                  "message_utf8_stack_buffer/707406378")])),
            ("4-step chain of `result<void>`, tested by hand (0 %, 1 %, 50 % failing)",
             "the same with `std::expected<void, std::error_code>`", "≤ 1.0×",
             lambda t: self.chain_cell(t, "chain_void_if", "chain_expected_void_if", 1.0)),
            ("4-step chain of `result<int>`, tested by hand", "`std::expected<int, "
             "std::error_code>`", "≤ 1.0×",
             lambda t: self.chain_cell(t, "chain_int_if", "chain_expected_int_if", 1.0)),
            ("the same, joined with `and_then`", "`std::expected<int, std::error_code>` "
             "tested by hand (GCC 12's has no `and_then`)", "≤ 1.0×",
             lambda t: self.chain_cell(t, "chain_int_monadic", "chain_expected_int_if", 1.0)),
            ("4-step chain of `result<std::string>`, tested by hand",
             "`std::expected<std::string, std::error_code>`", "report",
             lambda t: self.chain_cell(t, "chain_string_if", "chain_expected_string_if")),
            ("`and_then` chain, instructions", "the same chain tested by hand, instructions",
             "≤ +2 per step (host: callgrind; Windows: single-stepping)", self.monadic_cell),
            ("passing a `result<int>` by value", "by `const&`", "≤ 1.5×",
             lambda t: self.cell(t, [("", "pass_result_by_value", "pass_result_by_ref")], "<=",
                                 1.5) + "<br>" + self.report_cell(t, [(
                                     "std::expected by value / by `const&`",
                                     "pass_expected_by_value", "pass_expected_by_ref")])),
            ("the `result<int>` chain tested by hand", "int + `error_code&` out-parameter; "
             "exceptions (success path at 0 %; /100: a throw and catch per call, in ns)",
             "report", self.alternatives_cell),
            ("`vekra-err --scan` of a Windows Update-like log, codes on 5 % of its lines "
             "(`bench/scan_bench.py`, 100 MB, output to a file)",
             "`grep -E '0x[0-9A-Fa-f]{8}'` on the same file, in alternation",
             "≥ 100 MB/s; ≤ 5× grep's time; peak memory < 64 MiB", self.scan_cell),
            ("`names::name_of(ec)`, the 75 mapped codes in turn", "a bare `switch` of their 75 "
             "names (time of name_of / time of the switch)", "≤ 30 ns on the host; report",
             self.name_of_cell),
            ("allocations per call (counted)", "—", "0; `message` ≤ 1",
             lambda t: self.alloc_cell() if t == "host" else "counted on the host only"),
        ]
        out = ["| path | compared with | goal | " + " | ".join(label for _, label in TARGETS) +
               " |", "|---|---|---|" + "---|" * len(TARGETS)]
        for path, peer, goal, fn in rows:
            out.append(f"| {path} | {peer} | {goal} | " + " | ".join(fn(t) for t, _ in TARGETS) +
                       " |")
        return "\n".join(out)

    # -- details ------------------------------------------------------------------

    def listing(self):
        order = {}
        for target, _ in TARGETS:
            for n, r in self.data[target].items():
                order.setdefault(n, r.get("order", (9, 0, 0)))
        names = sorted((n for n in order if not n.startswith("paired_")),
                       key=lambda n: (order[n], n))
        out = ["| benchmark | " + " | ".join(f"{label}: median ns (cv)" for _, label in TARGETS) +
               " | allocs/call (host) |", "|---|" + "---|" * (len(TARGETS) + 1)]
        for n in names:
            cells = []
            for target, _ in TARGETS:
                r = self.data[target].get(n)
                if not r:
                    cells.append("")
                elif "error" in r:
                    cells.append("error: " + r["error"])
                else:
                    cells.append(f"{r['ns']:.2f} ({100 * r['cv']:.1f} %)")
            host = self.data["host"].get(n) or {}
            allocs = host.get("allocs")
            cells.append("" if allocs is None else f"{allocs:.3f}")
            out.append(f"| `{n}` | " + " | ".join(cells) + " |")
        return "\n".join(out)

    def paired_table(self):
        names = sorted({n for t, _ in TARGETS for n in self.data[t] if n.startswith("paired_")},
                       key=lambda n: self.data["host"].get(n, {}).get("order", (9, 0, 0)))
        out = ["| a / b | " + " | ".join(f"{label}: paired / medians" for _, label in TARGETS) +
               " |", "|---|" + "---|" * len(TARGETS)]
        for n in names:
            a, _, b = n[len("paired_"):].partition("_vs_")
            b, _, arg = b.partition("/")
            suffix = f"/{arg}" if arg else ""
            cells = []
            for target, _ in TARGETS:
                r = self.data[target].get(n)
                if not r or r.get("paired") is None:
                    cells.append("")
                    continue
                cells.append(f"{r['paired']:.3f} / "
                             f"{fmt_ratio(self.ratio(target, a + suffix, b + suffix))}")
            out.append(f"| `{a}{suffix}` / `{b}{suffix}` | " + " | ".join(cells) + " |")
        return "\n".join(out)

    def scaling_table(self):
        out = ["| N | " + " | ".join(f"{label}: Mops/s, × N" for _, label in TARGETS) + " |",
               "|---|" + "---|" * len(TARGETS)]
        tables = {t: {n: (r, e) for n, r, e in self.scaling(t)} for t, _ in TARGETS}
        top = max([max(v) for v in tables.values() if v] or [0])
        for n in range(1, top + 1):
            cells = []
            for t, _ in TARGETS:
                v = tables[t].get(n)
                cells.append("" if v is None else f"{v[0] / 1e6:.0f}, {v[1]:.2f}")
            out.append(f"| {n} | " + " | ".join(cells) + " |")
        return "\n".join(out)

    def one_slot_table(self):
        out = ["| threads | " + " | ".join(
            f"{label}: guard / ref_guard / std::mutex, Mops/s" for _, label in TARGETS) + " |",
               "|---|" + "---|" * len(TARGETS)]
        for n in (1, 2, 4, 8):
            cells = []
            for t, _ in TARGETS:
                v = [self.rate(t, f"{k}/real_time/threads:{n}")
                     for k in ("guard_one_slot", "ref_guard_one_slot", "std_mutex_one_slot")]
                cells.append(" / ".join("—" if x is None else f"{x / 1e6:.1f}" for x in v))
            out.append(f"| {n} | " + " | ".join(cells) + " |")
        return "\n".join(out)

    def instr_table(self):
        if not self.instr:
            return "(not counted)"
        parts = [("all", "the whole mix"), ("rows", "codes with a row"),
                 ("hresults", "HRESULTs wrapping a row"), ("others", "values without a row")]
        head = [f"{label}: `{who}_category()`" for _, label in TARGETS
                for who in ("system", "flat")]
        out = ["| input | " + " | ".join(head) + " |", "|---|" + "---|" * len(head)]
        for key, label in parts:
            cells = []
            for target, _ in TARGETS:
                for who in ("vekra", "flat"):
                    v = self.instr.get((target, who, key))
                    cells.append("—" if v is None else f"{v:.1f}")
            out.append(f"| {label} | " + " | ".join(cells) + " |")
        return "\n".join(out)

    # -- the plot -----------------------------------------------------------------

    def plot(self, bench_dir):
        dat = os.path.join(self.results, "throughput.dat")
        with open(dat, "w") as f:
            f.write("# distinct slots: N, then per target Mops/s and N x one thread\n")
            tables = {t: self.scaling(t) for t, _ in TARGETS}
            top = max([len(v) for v in tables.values()] or [0])
            for n in range(1, top + 1):
                row = [str(n)]
                for t, _ in TARGETS:
                    v = dict((k, r) for k, r, _ in tables[t])
                    one = v.get(1)
                    row += [f"{v[n] / 1e6:.3f}" if n in v else "NaN",
                            f"{n * one / 1e6:.3f}" if one and n in v else "NaN"]
                f.write(" ".join(row) + "\n")
            f.write("\n\n# one slot: threads, then per target guard, ref_guard, std::mutex\n")
            for n in (1, 2, 4, 8):
                row = [str(n)]
                for t, _ in TARGETS:
                    for k in ("guard_one_slot", "ref_guard_one_slot", "std_mutex_one_slot"):
                        x = self.rate(t, f"{k}/real_time/threads:{n}")
                        row.append("NaN" if x is None else f"{x / 1e6:.3f}")
                f.write(" ".join(row) + "\n")
        png = os.path.join(bench_dir, "throughput.png")
        script = f"""
set terminal pngcairo size 1400,560 font ",11"
set output '{png}'
set multiplot layout 1,2
set key top left
set grid
set xlabel 'threads'
set ylabel 'guards taken and released, millions per second'
set title 'Each thread on a slot of its own'
plot '{dat}' index 0 using 1:2 with linespoints lw 2 pt 7 lc 1 title 'host x86-64', \\
     '' index 0 using 1:3 with lines dt 2 lc 1 title 'host: N × one thread', \\
     '' index 0 using 1:4 with linespoints lw 2 pt 5 lc 3 title 'Windows i686 (Wine)', \\
     '' index 0 using 1:5 with lines dt 2 lc 3 title 'Windows i686: N × one thread', \\
     '' index 0 using 1:6 with linespoints lw 2 pt 9 lc 4 title 'Windows x86-64 (Wine)', \\
     '' index 0 using 1:7 with lines dt 2 lc 4 title 'Windows x86-64: N × one thread'
set title 'All threads on one slot, incrementing one counter'
set logscale y
set xtics (1, 2, 4, 8)
set ylabel 'increments, millions per second (log)'
set key top right
plot '{dat}' index 1 using 1:2 with linespoints lw 2 pt 7 lc 1 title 'host: guard', \\
     '' index 1 using 1:3 with linespoints dt 2 pt 6 lc 1 title 'host: ref\\_guard', \\
     '' index 1 using 1:4 with linespoints dt 3 pt 4 lc 1 title 'host: std::mutex', \\
     '' index 1 using 1:5 with linespoints lw 2 pt 5 lc 3 title 'Windows i686: guard', \\
     '' index 1 using 1:6 with linespoints dt 2 pt 6 lc 3 title 'Windows i686: ref\\_guard', \\
     '' index 1 using 1:7 with linespoints dt 3 pt 4 lc 3 title 'Windows i686: std::mutex', \\
     '' index 1 using 1:8 with linespoints lw 2 pt 9 lc 4 title 'Windows x86-64: guard', \\
     '' index 1 using 1:9 with linespoints dt 2 pt 8 lc 4 title 'Windows x86-64: ref\\_guard', \\
     '' index 1 using 1:10 with linespoints dt 3 pt 10 lc 4 title 'Windows x86-64: std::mutex'
unset multiplot
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)

    # -- the page -----------------------------------------------------------------

    def write(self, bench_dir):
        self.plot(bench_dir)
        m = self.machine
        findings_path = os.path.join(bench_dir, "findings.md")
        findings = open(findings_path).read().strip() if os.path.exists(findings_path) else ""
        reps = m.get("repetitions", "?")
        contended = next((self.data[t]["guard_one_slot/real_time/threads:2"].get("reps")
                          for t, _ in TARGETS
                          if "guard_one_slot/real_time/threads:2" in self.data[t]), None)
        page = f"""# Benchmark results

Generated by `scripts/bench.sh` on {m.get('date', '?')} from commit `{m.get('commit', '?')}`.
Do not edit by hand: run the script again. The findings below the tables live in
`bench/findings.md`.

**Machine:** {m.get('model', '?')} ({m.get('cpu_id', '?')}), `nproc` = {m.get('nproc', '?')},
caches {m.get('caches', '?')}; {m.get('virtualisation', 'no hypervisor reported')};
{m.get('kernel', '?')}. Load average {m.get('load_before', '?')} before the run and
{m.get('load_after', '?')} after it.
**Builds:** host {m.get('host_compiler', '?')}, {m.get('glibc', '?')}; 32-bit Windows
{m.get('mingw32_compiler', '?')}; 64-bit Windows {m.get('mingw64_compiler', '?')}; the Windows
programs run under {m.get('wine', '?')}. All RelWithDebInfo (`-O2`), the configuration the
presets ship.

On every target the programs use Google Benchmark {m.get('benchmark', '?')}, built by
`scripts/setup-benchmark.sh` from Debian's source package as a static Release library with the
same toolchain files as the libraries. Under Wine the i686 and x86-64 code runs natively, so the
lock pool and the mappings run at the processor's speed, while `FormatMessageA` and `LocalFree`
are Wine's.

Every figure is the median of {reps} repetitions ({contended or '?'} for the runs on one slot, whose
throughput varies most), and every ratio is taken between two benchmarks
of the same program in the same run, their repetitions interleaved in random order
(`--benchmark_enable_random_interleaving`). A time ratio above 1 means the first named is slower.
Timing decides no test.

## Summary

{self.summary()}

## Throughput against thread count

![throughput against thread count](throughput.png)

### Each thread on a slot of its own (`guard_distinct_slots`)

Thread *i* guards address *i*, that is slot *i*; the ratio is the aggregate throughput over
N × the throughput of one thread.

{self.scaling_table()}

### All threads on one slot (`*_one_slot`)

Each iteration takes the lock, increments a shared 64-bit counter and releases the lock.

{self.one_slot_table()}

## `default_error_condition`: instructions per call

`build/bench-*/bin/instr_count` calls the operation over the 65536-value mix of `bench/mix.hpp`
(a third each of codes with a row, failure HRESULTs wrapping such a code, and values without a
row), or over one of those parts, and the count covers the operation and its callees, not the caller's
call instruction. On the host it runs under
`valgrind --tool=callgrind --toggle-collect='*::default_error_condition(int) const'`, once with
200000 calls and once with none, and the difference is divided by 200000. valgrind cannot run
Windows programs, and Google Benchmark counts instructions only through Linux's performance
counters, so on both Windows targets `instr_count.exe` counts by itself: it sets the trap flag
before each of 4096 calls and counts the single-step traps taken inside the module that holds the
category until the call returns.

{self.instr_table()}

## `result<T>` against the other ways of failing

`bench/chain/chain.cpp` (a shared library of its own, like the libraries under test) runs a
four-step chain, parse → validate → lookup → format, each step a function the compiler may not
inline and each able to fail, over 65536 inputs of which 0 %, 1 % or 50 % fail at a step picked at
random. The forms differ only in how a step reports failure and how the chain passes it on:
`result<T>` tested by hand after each step, the same steps joined with `and_then`,
`std::expected<T, std::error_code>` from the same compiler's standard library (C++23; GCC 12's has
no monadic operations), an `int` with an `error_code&` out-parameter that the caller declares per
call, and exceptions. The strings are eight characters, held inline, so that no allocation hides
what passing them on costs. Instructions per chain (the steps included) are counted as for
`default_error_condition`: `instr_count chain <form> <ok|fail> <calls>` under callgrind on the host
(toggled on `vekra_bench::chain_<form>*`), and by single-stepping on Windows, where every
instruction outside the calling program counts until the call returns. On a shared machine the
counts are the firmer figures.

{self.chain_table()}

### Paired timing

On this machine the repetitions of one benchmark spread by 10–20 % under Wine (the cv column
below), because whatever else runs comes and goes between them, so a ratio of two medians moves
by several hundredths from run to run. The summary's goals on the chains, on passing by value and
on `message_utf8` are therefore judged on `paired_<a>_vs_<b>` benchmarks of the same program: they
time a block of calls of *a* (1024 for a chain, 16 for `message_utf8`), then the same calls of *b*,
with the time-stamp counter, thousands of times in turn, and every other pair in the opposite
order. Each form's loop is a function of its own at the start of a cache line, so that the two
are placed alike. The two blocks of a pair lie microseconds apart and see the same load, and the median drops the pairs that a burst split. The figure is the
geometric mean of the median ratio of the pairs that ran *a* first and of those that ran *b*
first, which cancels what going first or second does to a block; the table gives its median over
the repetitions, beside the ratio of the two forms' own medians. Two rows are controls: one form
against itself, which shows how finely the harness tells two forms apart, and `std::expected`'s
void chain against the same machine code compiled a second time at other addresses, the chain and
each of its steps, which shows what the place of the code alone does to its time. A missed goal
in the summary that is no further off than this second control says so.

{self.paired_table()}

## Every benchmark

Median real time per iteration; cv is the standard deviation over the mean of the repetitions.
allocs/call is the number of calls of the global allocation functions per iteration, counted by
the replacement in `bench/harness/alloc_count.cpp` (host only).

{self.listing()}

## Findings

{findings}

## How to reproduce

Everything on this page, from a fresh checkout:

```sh
scripts/bench.sh
```

It fetches and builds Google Benchmark once (`scripts/setup-benchmark.sh`: Debian's source
package under `build/benchmark/`, a `deb-src` entry added if the system has none), builds
`build/bench-host`, `build/bench-mingw32` and `build/bench-mingw64` (RelWithDebInfo,
`-DVEKRA_BUILD_BENCHMARKS=ON`, `-Dbenchmark_DIR=build/benchmark/<target>/lib/cmake/benchmark`),
runs the programs below, writes the raw results to `build/bench-results/` and regenerates this
page and `bench/throughput.png`. `VEKRA_BENCH_REPETITIONS` (default 15) and
`VEKRA_BENCH_MIN_TIME` (seconds per repetition, default 0.1) change the run length. Single figures
by hand:

```sh
build/bench-host/bin/bench_system --benchmark_repetitions=15 --benchmark_min_time=0.1 \\
    --benchmark_enable_random_interleaving=true --benchmark_filter='default_condition'
build/bench-host/bin/bench_atomic  --benchmark_filter='fence_|free'      # same flags as above
valgrind --tool=callgrind --toggle-collect='*::default_error_condition(int) const' \\
    build/bench-host/bin/instr_count vekra all 200000   # and again with 0 calls; subtract
. scripts/wine-session.sh && wine_start "$PWD/build/bench-mingw64/wineprefix" win64  # bench-mingw32: win32
build/bench-mingw64/wine-run build/bench-mingw64/bin/bench_system.exe --benchmark_filter=message
build/bench-mingw64/wine-run build/bench-mingw64/bin/instr_count.exe vekra all 4096
wine_stop
python3 bench/scan_bench.py build/bench-host/bin/vekra-err scan.json  # --megabytes, --repetitions
```
"""
        with open(os.path.join(bench_dir, "RESULTS.md"), "w") as f:
            f.write(page)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    Page(sys.argv[1]).write(sys.argv[2])


if __name__ == "__main__":
    main()
