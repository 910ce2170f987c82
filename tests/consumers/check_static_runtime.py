#!/usr/bin/env python3
"""Which ways of linking the GCC runtime work with vekra's DLLs, and which the
installed CMake package warns about.

  check_static_runtime.py <bits> <emulator> <cmake> <RunConsumer.cmake arguments>...

The command after <bits> and <emulator> configures, builds and installs
tests/consumers/static_runtime against the installed vekra and runs its first
program; this script then runs the others from the prefix's bin/, with no
other folder to find DLLs in, and compares what each did, and whether the
configure step warned about it, with what is expected on that width. It
prints the findings as table rows.
"""
import os
import re
import subprocess
import sys

WORKS = ["own exception: caught", "vekra: message", "DLL's exception: caught 5"]
# program: flags, and whether it works on 32-bit and on 64-bit Windows.
PROBES = {
    "probe_shared": ("(none: the compiler's default)", True, True),
    "probe_static_libgcc": ("-static-libgcc", True, True),
    "probe_static_libstdcxx": ("-static-libstdc++", True, True),
    "probe_static_both": ("-static-libgcc -static-libstdc++", False, True),
    "probe_static": ("-static", False, True),
    "probe_static_both_by_variable": ("both, from CMAKE_EXE_LINKER_FLAGS", False, True),
}


def main():
    bits, emulator, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    prefix = next(a.split("=", 1)[1] for a in command if a.startswith("-DPREFIX="))
    configured = subprocess.run(command, capture_output=True, text=True, timeout=90)
    output = configured.stdout + configured.stderr
    if configured.returncode != 0:
        print(output)
        return 1
    warned = set(re.findall(r"vekra: (\S+) links vekra and is linked with", output))

    errors = []
    for program, (flags, *works_on) in PROBES.items():
        run = subprocess.run([emulator, f"{prefix}/bin/{program}.exe"], capture_output=True,
                             text=True, timeout=20, env=dict(os.environ, VEKRA_WINEPATH=""))
        lines = run.stdout.replace("\r", "").splitlines()
        works = run.returncode == 0 and lines == WORKS
        if works:
            outcome = "works"
        elif run.returncode == 3 and not lines:
            outcome = "exit code 3 at its own first throw"
        else:
            outcome = f"exit code {run.returncode}: {' / '.join(lines)}"
        print(f"| `{flags}` | {outcome} | {'warned' if program in warned else 'no warning'} |")
        expected = works_on[0 if bits == "32" else 1]
        if works != expected:
            errors.append(f"{program} ({flags}) {'fails' if expected else 'works'} on {bits}-bit Windows")
        if (program in warned) == expected:
            errors.append(f"the package {'warns' if expected else 'does not warn'} about {program}")
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
