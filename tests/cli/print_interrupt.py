#!/usr/bin/env python3
"""Ctrl-C stops the printing of a huge array at once, in a program and at the
prompt read from a pipe: PRINT writes the text a block at a time, and looks
for the interrupt between blocks.

    python3 tests/cli/print_interrupt.py build/vyr

Each case starts printing 30 million elements (some 300 MB of text), waits
for the first bytes, presses Ctrl-C (SIGINT) and wants vyr gone within half
a second, dead of SIGINT after "% Interrupted.". Prints what failed and
exits 1, else exits 0.
"""
import os
import signal
import subprocess
import sys
import time

vyr = sys.argv[1]
failed = []


def case(name, args, stdin_text):
    p = subprocess.Popen([vyr] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         restore_signals=True)
    if stdin_text is not None:
        p.stdin.write(stdin_text.encode())
    p.stdin.close()
    first = p.stdout.read(4096)  # printing has begun
    p.send_signal(signal.SIGINT)
    sent = time.monotonic()
    # Keep reading, as a terminal would, so that a write never blocks.
    while p.stdout.read(1 << 16):
        pass
    status = p.wait()
    took = time.monotonic() - sent
    err = p.stderr.read().decode()
    problems = []
    if not first:
        problems.append("nothing was printed")
    if status != -signal.SIGINT:
        problems.append(f"status {status}, expected death by SIGINT")
    if took > 0.5:
        problems.append(f"it took {took:.2f} s to stop")
    if err.strip() != "% Interrupted.":
        problems.append(f"standard error {err!r}")
    if problems:
        failed.append(f"{name}: " + "; ".join(problems))


case("PRINT in a program", ["-e", "x = RAMP(30000000)\nPRINT, 'start', x"], None)
case("PRINT at the prompt, from a pipe", [], "x = RAMP(30000000)\nPRINT, x\nPRINT, 'never'\n")
case("PRINT of a 2-D array", ["-e", "PRINT, RAMP(1000, 30000, /DOUBLE)"], None)
case("PRINT of a structure with a huge field", ["-e", "PRINT, STRUCT('A', 1, 'B', RAMP(1000, 20000))"], None)

for f in failed:
    print("FAILED:", f)
sys.exit(1 if failed else 0)
