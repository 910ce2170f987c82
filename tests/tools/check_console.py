#!/usr/bin/env python3
"""vekra-err on a Windows console: what it writes there reaches the screen.

  check_console.py <runner>... <vekra-err.exe>

On a console vekra-err writes UTF-16 with WriteConsoleW, which shows every
language whatever the console's code page; everywhere else it writes UTF-8
bytes. Wine gives a program a console when it starts on a terminal: its
console host draws what the program writes onto that terminal, in the
terminal's encoding (UTF-8 here). So the program runs here on a
pseudo-terminal, in Russian (LC_ALL=ru_RU.UTF-8), and what arrives on the
terminal, without the console host's control sequences, must be exactly what
the program prints into a pipe. The Russian system text is where it counts:
written to a console as bytes (WriteFile), it would be read in the console's
OEM code page and arrive as other letters.

Skips (status 77) when no pseudo-terminal can be had. Every wait is bounded.
"""
import os
import pty
import re
import select
import signal
import subprocess
import sys
import time

TIME_LIMIT = 60  # seconds for each run; one takes well under a second
SKIP = 77

command = sys.argv[1:]
environment = dict(os.environ, LC_ALL="ru_RU.UTF-8", TERM="xterm")
arguments = ["5"]  # ERROR_ACCESS_DENIED: a system text, in Russian


def on_terminal():
    """What reaches a terminal when the program runs on one, and its status."""
    try:
        pid, terminal = pty.fork()
    except OSError as error:
        print(f"skipped: no pseudo-terminal to give Wine a console ({error})")
        sys.exit(SKIP)
    if pid == 0:  # a session and process group of its own, on the terminal
        try:
            os.execvpe(command[0], command + arguments, environment)
        finally:
            os._exit(127)
    screen = b""
    status = None
    deadline = time.monotonic() + TIME_LIMIT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 0.2)
        if ready:
            try:
                data = os.read(terminal, 65536)
            except OSError:  # the terminal closed: everyone has left it
                data = b""
            if data:
                screen += data
                continue
        done, code = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(code)
            # What the console host still has on its way.
            while select.select([terminal], [], [], 0.5)[0]:
                try:
                    data = os.read(terminal, 65536)
                except OSError:
                    break
                if not data:
                    break
                screen += data
            break
        if ready:  # end of file while the program still runs
            continue
    else:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        sys.exit(f"FAIL: vekra-err on a terminal did not end within {TIME_LIMIT} s; "
                 f"it showed {screen!r}")
    os.close(terminal)
    return screen, status


def plain(screen):
    """The terminal's text: control sequences and carriage returns removed."""
    text = screen.decode("utf-8", errors="replace")
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", text)
    return text.replace("\r", "")


piped = subprocess.run(command + arguments, env=environment, capture_output=True,
                       timeout=TIME_LIMIT)
expected = piped.stdout.decode("utf-8")
if piped.returncode != 0 or not re.search("[\u0400-\u04ff]", expected):
    sys.exit(f"FAIL: into a pipe vekra-err {' '.join(arguments)} gave status {piped.returncode} "
             f"and no Russian text (is the ru_RU.UTF-8 locale there?):\n{expected}")

screen, status = on_terminal()
if status != 0:
    sys.exit(f"FAIL: on a terminal vekra-err ended with status {status}; it showed {screen!r}")
if b"\x1b[" not in screen:
    sys.exit("FAIL: the terminal shows no console host's control sequences: Wine gave the "
             f"program no console, so nothing here tried the console path. It showed {screen!r}")
shown = plain(screen)
if shown != expected:
    sys.exit(f"FAIL: the console showed\n{shown}\ninstead of what the program prints\n{expected}")
print(f"the console showed what the program prints, Russian included:\n{shown}")
